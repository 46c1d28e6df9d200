// The units of ui/ and the order they build on one another, read by eslint.config.js (each unit is
// reached only through its entry) and by check-unit-order.mjs (each unit reaches only those below
// it).
//
// A unit is each subsystem's folder, except that the shell has no single entry and each of its
// areas is a unit of its own. The composition root (ui/app) and the test helpers (ui/testing) may
// reach anything, and no unit imports them, except that a unit's tests use the helpers.
import { readdirSync } from "node:fs";
import { join } from "node:path";

export const OPEN_FOLDERS = new Set(["app", "testing", "public"]);
export const GROUPS_OF_AREAS = new Set(["shell"]);

/**
 * Every unit from the bottom up: a unit may import those before it and never one after it, so no
 * two units need each other and each can be read, tested and changed with only what lies below.
 * A new unit takes the place just above the last unit it imports.
 */
export const UNIT_ORDER = [
  "platform",
  "shell/boxframes",
  "shell/theme",
  "shell/focus",
  "shell/orbs",
  "shell/client",
  "shell/dialogs",
  "shell/kiosk",
  "shell/v3kit",
  "shell/asks",
  "shell/login",
  "desktop",
  "shell/kit",
  "shell/notifications",
  "voice",
  "chat",
  "shell/frame",
  "shell/front",
  "shell/home",
  "integrations",
  "organiser",
  "settings",
  "files",
  "onboarding",
  "agents",
];

/** The names of the folders directly inside `path`. */
export function folders(path) {
  return readdirSync(path, { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);
}

/** The units under `root`/ui, as "voice" or "shell/client". */
export function unitsIn(root) {
  const ui = join(root, "ui");
  return folders(ui)
    .filter((name) => !OPEN_FOLDERS.has(name))
    .flatMap((name) =>
      GROUPS_OF_AREAS.has(name) ? folders(join(ui, name)).map((area) => `${name}/${area}`) : [name],
    );
}

/**
 * The unit that a path inside ui/ (as "ui/voice/engine/rules.ts") belongs to, or null for the open
 * folders and for what lies outside every unit.
 */
export function unitOfPath(path, units) {
  const [top, folder, area] = path.split("/");
  if (top !== "ui" || folder === undefined || OPEN_FOLDERS.has(folder)) return null;
  const unit = GROUPS_OF_AREAS.has(folder) ? area && `${folder}/${area}` : folder;
  return unit && units.includes(unit) ? unit : null;
}
