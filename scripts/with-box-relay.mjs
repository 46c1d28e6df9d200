// Runs a command with a free 127.0.0.1 port bound for the whole run, given to it as
// VELMORA_REAL_BOX_PORT, and relays every connection to that port on to whichever loopback port the
// command last wrote into the file VELMORA_REAL_BOX_BACKEND names; a second one likewise for the
// pairing service (VELMORA_REAL_PAIRING_PORT, VELMORA_REAL_PAIRING_BACKEND). A port that is found free,
// closed and bound again later can be taken by any other process in between; this one is never
// let go, so a build can name it long before the fake box that answers on it has started.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { connect, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [command, ...args] = process.argv.slice(2);
if (!command) {
  console.error("usage: with-box-relay.mjs COMMAND [ARGUMENT...]");
  process.exit(2);
}
const folder = mkdtempSync(join(tmpdir(), "velmora-box-relay-"));

function backendPort(backendFile) {
  try {
    const port = Number(readFileSync(backendFile, "utf8").trim());
    return Number.isInteger(port) && port > 0 ? port : null;
  } catch {
    return null;
  }
}

// Half-open connections stay as the two ends left them: the relay adds no close of its own.
function relayTo(backendFile) {
  return createServer({ allowHalfOpen: true }, (client) => {
    const port = backendPort(backendFile);
    if (port === null) return client.destroy();
    const box = connect({ host: "127.0.0.1", port, allowHalfOpen: true });
    // One side gone is the other side gone, so a connection the box drops is dropped for the page;
    // a reset stays a reset, since a page tells a broken answer from a finished one by it.
    const passOn = (to) => (error) =>
      error.code === "ECONNRESET" ? to.resetAndDestroy() : to.destroy();
    client.on("error", passOn(box));
    box.on("error", passOn(client));
    client.on("close", () => box.destroy());
    box.on("close", () => client.destroy());
    client.pipe(box).pipe(client);
  });
}

function listen(server) {
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      if (!address || typeof address === "string") throw new Error("no loopback port");
      resolve(address.port);
    }),
  );
}

// Three held ports: the box's, the pairing service's beside it (its own origin), and the box's
// updater's (the build's updater port, on the box's host).
const boxBackend = join(folder, "port");
const pairingBackend = join(folder, "pairing-port");
const updaterBackend = join(folder, "updater-port");
const [boxPort, pairingPort, updaterPort] = await Promise.all([
  listen(relayTo(boxBackend)),
  listen(relayTo(pairingBackend)),
  listen(relayTo(updaterBackend)),
]);
const child = spawn(command, args, {
  stdio: "inherit",
  env: {
    ...process.env,
    VELMORA_REAL_BOX_PORT: String(boxPort),
    VELMORA_REAL_BOX_BACKEND: boxBackend,
    VELMORA_REAL_PAIRING_PORT: String(pairingPort),
    VELMORA_REAL_PAIRING_BACKEND: pairingBackend,
    VELMORA_REAL_UPDATER_PORT: String(updaterPort),
    VELMORA_REAL_UPDATER_BACKEND: updaterBackend,
  },
});
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(signal, () => child.kill(signal));
const end = (code) => {
  rmSync(folder, { recursive: true, force: true });
  process.exit(code);
};
child.on("error", (error) => {
  console.error(`${command}: ${error.message}`);
  end(127);
});
child.on("exit", (code, signal) => end(code ?? (signal ? 128 : 1)));
