// The suite's fake box, at the address the test-only programs hand their pages as the box.
import { writeFileSync } from "node:fs";
import { startPairingService, type FakePairingService } from "../fakebox/pairing";
import { startFakeUpdater, type FakeUpdater } from "../fakebox/routes/boxUpdates";
import { startFakeBox, type FakeBox } from "../fakebox/server";

/**
 * Starts the box on a port of its own and points the relay of scripts/run-real-suite.sh at it: the
 * relay holds the built-in port for the whole run, so no other process can have taken it. Run
 * without the relay, it binds the port named in VELMORA_REAL_BOX_PORT itself.
 */
export async function startSuiteBox(): Promise<FakeBox> {
  const port = Number(process.env.VELMORA_REAL_BOX_PORT ?? 0);
  const backend = process.env.VELMORA_REAL_BOX_BACKEND;
  if (!port)
    throw new Error(
      "VELMORA_REAL_BOX_PORT names the port the programs hand their pages as the box",
    );
  if (!backend) return startFakeBox({ port });
  const box = await startFakeBox();
  writeFileSync(backend, String(box.port));
  return box;
}

/**
 * Starts the fake pairing service behind the second port the relay holds (the programs' pairing
 * service), as `startSuiteBox` does for the box.
 */
export async function startSuitePairing(): Promise<FakePairingService> {
  const port = Number(process.env.VELMORA_REAL_PAIRING_PORT ?? 0);
  const backend = process.env.VELMORA_REAL_PAIRING_BACKEND;
  if (!port)
    throw new Error(
      "VELMORA_REAL_PAIRING_PORT names the pairing service the programs hand their pages",
    );
  if (!backend) return startPairingService({ port });
  const service = await startPairingService();
  writeFileSync(backend, String(service.port));
  return service;
}

/** Starts the box's updater behind the third port the relay holds (the programs' updater port). */
export async function startSuiteUpdater(box: FakeBox): Promise<FakeUpdater> {
  const port = Number(process.env.VELMORA_REAL_UPDATER_PORT ?? 0);
  const backend = process.env.VELMORA_REAL_UPDATER_BACKEND;
  if (!port)
    throw new Error(
      "VELMORA_REAL_UPDATER_PORT names the updater port the programs hand their pages",
    );
  if (!backend) return startFakeUpdater(box, port);
  const updater = await startFakeUpdater(box);
  writeFileSync(backend, String(updater.port));
  return updater;
}
