import { describe, expect, it } from "vitest";
import {
  microphoneName,
  microphoneState,
  microphoneView,
  type AudioInput,
  type MicPermission,
} from "./microphoneState";

const DEVICES: Record<string, AudioInput[]> = {
  none: [],
  "Default - Mic X": [
    { deviceId: "default", label: "Default - Mic X" },
    { deviceId: "abc", label: "Mic X" },
  ],
  "PREDETERMINADO - Y": [
    { deviceId: "abc", label: "PREDETERMINADO - Y" },
    { deviceId: "def", label: "Otro" },
  ],
  unlabelled: [{ deviceId: "", label: "" }],
};

describe("the microphone row", () => {
  it.each([
    ["granted", "none", "No hay micrófono conectado", "Ninguno"],
    ["granted", "Default - Mic X", "Micrófono (Mic X)", "Listo"],
    ["granted", "PREDETERMINADO - Y", "Micrófono (Y)", "Listo"],
    ["granted", "unlabelled", "Micrófono", "Listo"],
    ["prompt", "Default - Mic X", "Micrófono (Mic X)", null],
    ["unknown", "unlabelled", "Micrófono", null],
    ["prompt", "none", "No hay micrófono conectado", "Ninguno"],
    ["denied", "Default - Mic X", "Windows no deja que Velmora use el micrófono", "Sin permiso"],
    ["denied", "none", "Windows no deja que Velmora use el micrófono", "Sin permiso"],
  ] as const)(
    "with permission %s and devices %s reads %j, badge %j",
    (permission, devices, title, badge) => {
      const inputs = DEVICES[devices];
      const view = microphoneView(
        microphoneState(permission as MicPermission, inputs),
        microphoneName(inputs),
      );
      expect(view.title).toBe(title);
      expect(view.badge?.t ?? null).toBe(badge);
    },
  );

  it("asks for permission the first time while the system has not been asked", () => {
    expect(microphoneView("sin-probar", "Mic X").line).toBe(
      "El que Windows tiene elegido · te pido permiso la primera vez que me hables",
    );
  });
});
