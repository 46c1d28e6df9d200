// The dashboard's fixed offers: the quick actions and the ask box's suggestions.

export interface QuickAction {
  label: string;
  sub: string;
  /** The question that goes to chat. */
  question: string;
}

export const quickActions: readonly QuickAction[] = [
  {
    label: "Resumir Archivo",
    sub: "Analiza PDF localmente",
    question: "Resume el último documento descargado",
  },
  {
    label: "Asistente de Voz",
    sub: "Interacción natural",
    question: "Inicia una sesión de lectura de voz",
  },
  {
    label: "Explorar Memoria",
    sub: "Lo que sé de ti",
    question: "Muéstrame lo que tienes en memoria sobre mí",
  },
  {
    label: "Ejecutar Agente",
    sub: "Tareas automáticas",
    question: "Inicia una tarea de investigación autónoma",
  },
];

export const ASK_SUGGESTIONS: readonly string[] = [
  "Resume el documento que descargué ayer",
  "Explícame la regla de negocio del contrato",
  "¿Qué reuniones tengo esta semana?",
  "Analiza este PDF localmente",
];

/** How long the suggestions stay after the field loses focus, so a press on one still lands. */
export const ASK_BLUR_MS = 150;
