// The official SignalR JavaScript client as an independent peer of the service's hub.
// Arguments: hub URL, a valid access token, a refused token, a server id and a text channel id
// the user belongs to, and a server id the user does not belong to. Progress goes to stdout
// line by line; after "READY" the test makes the service send a NewMessage to the channel.
import * as signalR from "@microsoft/signalr";

const [hubUrl, goodToken, badToken, serverId, channelId, foreignServerId] =
    process.argv.slice(2);
const say = (line) => process.stdout.write(line + "\n");

function build(token) {
    return new signalR.HubConnectionBuilder()
        .withUrl(hubUrl, {
            accessTokenFactory: () => token,
            transport: signalR.HttpTransportType.WebSockets,
        })
        .configureLogging(signalR.LogLevel.Warning)
        .build();
}

async function main() {
    const refused = build(badToken);
    try {
        await refused.start();
        throw new Error("a refused token connected");
    } catch (error) {
        const text = String(error?.message ?? error);
        if (!text.includes("Status code '401'"))
            throw new Error("unexpected refusal: " + text);
        say("REFUSED " + text);
    }

    const connection = build(goodToken);
    const received = new Promise((resolve) => connection.on("NewMessage", resolve));
    await connection.start();
    say("CONNECTED");
    await connection.invoke("JoinServer", serverId);
    await connection.invoke("JoinChannel", channelId);
    say("JOINED");
    try {
        await connection.invoke("JoinServer", foreignServerId);
        throw new Error("joined a server of others");
    } catch (error) {
        say("DENIED " + error.message);
    }
    try {
        await connection.invoke("NoSuchMethod", 1);
        throw new Error("an unknown method completed");
    } catch (error) {
        say("UNKNOWN " + error.message);
    }
    say("READY");
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error("no NewMessage within 30 s")), 30000);
    });
    const message = await Promise.race([received, timeout]);
    clearTimeout(timer);
    say("NEWMESSAGE " + JSON.stringify(message));
    await connection.stop();
    say("DONE");
}

main().then(
    () => process.exit(0),
    (error) => {
        say("FAIL " + (error?.stack ?? error));
        process.exit(1);
    });
