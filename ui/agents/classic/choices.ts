// The flat agent model's fixed choices: triggers, output channels, event sources and their fields,
// icons, colours and the schedule presets. The wizard, the cards and the detail all read these.

export type FlatTrigger = "manual" | "scheduled" | "continuous" | "event";

export interface Choice<T extends string = string> {
  id: T;
  label: string;
  description: string;
}

export const TRIGGERS: Choice<FlatTrigger>[] = [
  { id: "manual", label: "Manual", description: "Se activa solo cuando lo ejecutas tú." },
  { id: "scheduled", label: "Programado", description: "Se ejecuta según un horario (cron)." },
  {
    id: "continuous",
    label: "Continuo",
    description: "Se repite cada N minutos automáticamente.",
  },
  {
    id: "event",
    label: "Por Evento",
    description: "Se activa por webhooks, emails, MQTT, cambios en BD...",
  },
];

export const OUTPUTS: Choice[] = [
  { id: "log", label: "Solo registro", description: "Guarda el resultado en el historial." },
  { id: "voice", label: "Voz", description: "Reproduce el resultado en voz alta via TTS." },
  { id: "notification", label: "Notificación", description: "Envía una notificación en la app." },
  { id: "telegram", label: "Telegram", description: "Envía el resultado por Telegram." },
  { id: "file", label: "Archivo", description: "Escribe el resultado en un archivo." },
  { id: "mqtt", label: "MQTT", description: "Publica el resultado en un topic MQTT." },
];

export const triggerName = (id: string): string => TRIGGERS.find((t) => t.id === id)?.label ?? id;

export interface SourceField {
  key: string;
  label: string;
  placeholder?: string;
  hint?: string;
  type?: "number";
  /** Kept out of sight: typed as a password, masked in the summary. */
  secret?: boolean;
  options?: { value: string; label: string }[];
}

export interface EventSource {
  id: string;
  label: string;
  example: string;
  fields: SourceField[];
}

const plain = (...values: string[]) => values.map((value) => ({ value, label: value }));

export const EVENT_SOURCES: EventSource[] = [
  {
    id: "mqtt",
    label: "MQTT",
    example: "Ej.: un sensor publica en hotel/rooms/12/request y el agente responde.",
    fields: [
      {
        key: "topic",
        label: "Topic",
        placeholder: "hotel/rooms/+/request",
        hint: "Usa + para wildcard de un nivel, # para multi-nivel.",
      },
      {
        key: "payload_filter",
        label: "Filtro de payload (opcional)",
        placeholder: '{"type": "request"}',
        hint: "JSON parcial — solo se activa si el mensaje coincide.",
      },
    ],
  },
  {
    id: "webhook",
    label: "Webhook",
    example: "Ej.: un formulario web manda un POST y el agente lo procesa.",
    fields: [
      {
        key: "secret",
        label: "Secret (opcional)",
        secret: true,
        hint: "Si se define, el request debe incluir header X-Webhook-Secret.",
      },
      { key: "method", label: "Método HTTP", options: plain("POST", "PUT", "GET") },
    ],
  },
  {
    id: "email",
    label: "Email",
    example: "Ej.: llega un correo de facturas y el agente lo resume.",
    fields: [
      { key: "imap_server", label: "Servidor IMAP", placeholder: "imap.gmail.com" },
      { key: "imap_port", label: "Puerto", type: "number", placeholder: "993" },
      { key: "email_user", label: "Usuario / Email", placeholder: "tu@correo.com" },
      { key: "email_password", label: "Contraseña / App Password", secret: true },
      { key: "from_filter", label: "Filtrar por remitente (opcional)" },
      { key: "subject_filter", label: "Filtrar por asunto (opcional)" },
      { key: "poll_interval", label: "Revisar cada (segundos)", type: "number", placeholder: "60" },
    ],
  },
  {
    id: "http_poll",
    label: "HTTP Poll",
    example: "Ej.: vigila una API de precios y avisa cuando cambia.",
    fields: [
      { key: "url", label: "URL a monitorear", placeholder: "https://api.ejemplo.com/estado" },
      {
        key: "headers",
        label: "Headers (JSON, opcional)",
        secret: true,
        placeholder: '{"Authorization": "Bearer ..."}',
      },
      { key: "poll_seconds", label: "Intervalo (segundos)", placeholder: "30" },
      {
        key: "condition",
        label: "Condición de activación",
        options: [
          { value: "any_change", label: "Cualquier cambio en la respuesta" },
          { value: "status_change", label: "Cambio de status HTTP" },
          { value: "json_path", label: "Valor específico en JSON" },
          { value: "contains", label: "Respuesta contiene texto" },
        ],
      },
      {
        key: "condition_value",
        label: "Valor de condición (opcional)",
        hint: "JSONPath para json_path, texto para contains.",
      },
    ],
  },
  {
    id: "file_watch",
    label: "Archivo",
    example: "Ej.: aparece un PDF en una carpeta y el agente lo clasifica.",
    fields: [
      { key: "path", label: "Ruta a vigilar", placeholder: "/data/entrada" },
      {
        key: "pattern",
        label: "Patrón de archivo (opcional)",
        placeholder: "*.pdf",
        hint: "Glob pattern para filtrar archivos.",
      },
      {
        key: "watch_event",
        label: "Tipo de evento",
        options: plain("created", "modified", "deleted", "any"),
      },
    ],
  },
  {
    id: "system",
    label: "Sistema",
    example: "Ej.: la CPU pasa del 90 % y el agente te avisa.",
    fields: [
      {
        key: "metric",
        label: "Métrica",
        options: plain(
          "cpu_usage",
          "memory_usage",
          "disk_usage",
          "gpu_temp",
          "service_down",
          "container_exit",
        ),
      },
      { key: "threshold", label: "Umbral (%)", placeholder: "90" },
      { key: "service_name", label: "Nombre del servicio (si aplica)" },
      {
        key: "cooldown",
        label: "Cooldown (minutos)",
        placeholder: "15",
        hint: "Tiempo mínimo entre activaciones para evitar spam.",
      },
    ],
  },
  {
    id: "database",
    label: "Base de datos",
    example: "Ej.: entra un pedido nuevo en la tabla y el agente lo confirma.",
    fields: [
      { key: "table", label: "Tabla a monitorear" },
      {
        key: "db_event",
        label: "Tipo de evento",
        options: plain("insert", "update", "delete", "any"),
      },
      { key: "filter_column", label: "Columna para filtrar (opcional)" },
      { key: "filter_value", label: "Valor esperado (opcional)" },
      { key: "poll_seconds", label: "Revisar cada (segundos)", placeholder: "10" },
    ],
  },
  {
    id: "schedule_api",
    label: "API externa",
    example: "Ej.: otro sistema llama al endpoint y el agente responde.",
    fields: [
      // The hint is filled with the box's trigger address where it is shown.
      { key: "endpoint_path", label: "Path del endpoint" },
      {
        key: "auth_type",
        label: "Autenticación",
        options: plain("none", "bearer", "api_key", "basic"),
      },
      { key: "auth_value", label: "Token / Key (si aplica)", secret: true },
    ],
  },
  {
    id: "chat_mention",
    label: "Mención en chat",
    example: "Ej.: alguien escribe «@agente» en el chat y el agente contesta.",
    fields: [
      {
        key: "trigger_word",
        label: "Palabra clave (opcional)",
        hint: "Si se deja vacío, responde cuando se mencione por nombre.",
      },
      {
        key: "respond_in_thread",
        label: "Responder en hilo",
        options: [
          { value: "yes", label: "Sí — responde en el mismo hilo" },
          { value: "no", label: "No — envía por canal de salida" },
        ],
      },
    ],
  },
];

export const eventSource = (id: string): EventSource | undefined =>
  EVENT_SOURCES.find((source) => source.id === id);

/** Every event field's key that holds a secret, whichever source it belongs to. */
export const SECRET_FIELDS: ReadonlySet<string> = new Set(
  EVENT_SOURCES.flatMap((source) => source.fields.filter((f) => f.secret).map((f) => f.key)),
);

export const ICON_NAMES = [
  "bot",
  "brain",
  "cpu",
  "zap",
  "search",
  "eye",
  "shield",
  "sparkles",
  "bar-chart",
  "activity",
  "clock",
  "bell",
  "megaphone",
  "mail",
  "message",
  "target",
  "layers",
  "database",
  "globe",
  "wrench",
] as const;

export const COLOURS = [
  "#06b6d4",
  "#8b5cf6",
  "#10b981",
  "#f59e0b",
  "#ef4444",
  "#3b82f6",
  "#ec4899",
  "#14b8a6",
  "#f97316",
  "#6366f1",
];

export const DEFAULT_COLOUR = "#06b6d4";

export const CRON_PRESETS = [
  { label: "Cada día a las 8am", cron: "0 8 * * *" },
  { label: "Cada día a las 12pm", cron: "0 12 * * *" },
  { label: "Cada hora", cron: "0 * * * *" },
  { label: "Lunes a las 9am", cron: "0 9 * * 1" },
  { label: "Cada domingo", cron: "0 10 * * 0" },
  { label: "Cada 30 min", cron: "*/30 * * * *" },
];

export const INTERVAL_PRESETS = [2, 5, 15, 30, 60];

export const TEMPERATURE_PRESETS = [
  { value: 0.6, label: "Codigo / Tools" },
  { value: 0.7, label: "General" },
  { value: 1, label: "Razonamiento" },
];

/** The description's output hints, in the order offered; the empty one lets the model choose. */
export const DESCRIBE_OUTPUTS = [
  "",
  "notification",
  "voice",
  "telegram",
  "log",
  "document",
  "hilo",
  "table",
];

export const CHANNELS = ["notification", "voice", "telegram", "log", "file", "mqtt"];
