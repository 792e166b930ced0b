#pragma once

namespace corvane::host {

class HostBridge;
class Transfers;

// upload_presigned_post, download_attachment_to_path and open_external_url: the bridge's side
// (names and argument schemas) of the commands that Transfers carries out. While an upload
// runs, the bridge emits "corvane://upload-progress" events ({key, sentBytes, totalBytes}, the
// key being the form's object key).
void registerTransferCommands(HostBridge &bridge, Transfers &transfers);

} // namespace corvane::host
