#pragma once

namespace corvane::host {

// Settings of the transfer commands, given by the host at start-up.
struct TransferSettings
{
    // A development setting: lets https transfers to the local machine (localhost, 127.0.0.1,
    // ::1, host.docker.internal, host.containers.internal) accept a certificate that fails
    // verification, as a local development server's self-signed one does. Never for other hosts.
    bool acceptLocalDevCertificates = false;
};

} // namespace corvane::host
