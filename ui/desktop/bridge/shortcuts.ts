/** One keyboard shortcut of the desktop, as the settings panels show it. */
export interface DesktopShortcut {
  id: "mic" | "talk" | "clip" | "read" | "dict" | "full";
  label: string;
  short: string;
  description: string;
  keys: readonly string[];
}

/** For display only: the host owns the keys themselves, except F11 (`bindFullscreenKey`). */
export const DESKTOP_SHORTCUTS: readonly DesktopShortcut[] = [
  {
    id: "mic",
    label: "Hablar con la IA",
    short: "Hablar",
    description: "abre el micrófono en cualquier momento",
    keys: ["Ctrl", "Shift", "Espacio"],
  },
  {
    id: "talk",
    label: "Plática fluida",
    short: "Platicar",
    description: "conversa sin tocar nada: el micrófono se reabre solo tras cada respuesta",
    keys: ["Ctrl", "Shift", "Alt", "Espacio"],
  },
  {
    id: "clip",
    label: "Portapapeles inteligente",
    short: "Portapapeles",
    description: "actúa sobre lo que copiaste",
    keys: ["Ctrl", "Shift", "C"],
  },
  {
    id: "read",
    label: "Leer en voz alta",
    short: "Leer",
    description: "lee el texto que tengas seleccionado",
    keys: ["Ctrl", "Shift", "L"],
  },
  {
    id: "dict",
    label: "Dictado global",
    short: "Dictar",
    description: "habla y se escribe en cualquier app",
    keys: ["Ctrl", "Shift", "D"],
  },
  {
    id: "full",
    label: "Pantalla completa",
    short: "Pantalla",
    description: "entrar o salir",
    keys: ["F11"],
  },
];
