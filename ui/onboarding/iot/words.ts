// The set-up wizard's fixed words: the speech models, device types, room suggestions and the
// lines each form speaks on its screens.
import type { DeviceType } from "../../integrations";

export type WizardScreen = "intro" | "whisper_select" | "scanning" | "assigning" | "summary";

export const WHISPER_MODELS = [
  { id: "base", label: "Rápido", description: "Micrófono cercano · baja latencia" },
  { id: "small", label: "Equilibrado", description: "Buen balance velocidad / precisión" },
  { id: "medium", label: "Alta precisión", description: "Comandos desde cualquier habitación" },
  { id: "large-v3", label: "Máxima precisión", description: "Mejor español · requiere más VRAM" },
] as const;
export const DEFAULT_WHISPER = "medium";

export const DEVICE_TYPES: { id: DeviceType; label: string; icon: string }[] = [
  { id: "light", label: "Luz", icon: "💡" },
  { id: "switch", label: "Interruptor", icon: "🔌" },
  { id: "fan", label: "Ventilador", icon: "🌬️" },
  { id: "sensor", label: "Sensor", icon: "🌡️" },
];

export const ROOMS = [
  "Sala",
  "Dormitorio",
  "Cocina",
  "Baño",
  "Estudio",
  "Comedor",
  "Pasillo",
  "Entrada",
  "Jardín",
  "Garaje",
];

const SHARED = {
  whisper_select:
    "Primero, elige la precisión del reconocimiento de voz. Para controlar dispositivos desde cualquier habitación, recomiendo alta precisión.",
  scanning: "Buscando dispositivos. Mantén presionado el botón de emparejamiento en cada aparato.",
  assigning: "Ponle nombre y habitación a cada dispositivo para que pueda controlarlos con tu voz.",
};

export const FULL_SCREEN_LINES: Record<WizardScreen, string> = {
  intro: "Ahora configuraremos tu hogar inteligente en tres pasos rápidos.",
  ...SHARED,
  summary: "Tu hogar inteligente está listo. Ya puedes controlar todo con tu voz.",
};

export const RITUAL_LINES: Record<WizardScreen, string> = {
  intro: "Ahora configuremos tu hogar inteligente. Unos pasos rápidos.",
  ...SHARED,
  summary: "Tu hogar inteligente está listo.",
};
