// What a copied text is, and the prepared requests the clipboard assistant offers for each kind.

export type ClipboardKind = "url" | "email" | "error" | "code" | "longtext" | "text";

export type ClipboardActionId =
  | "summarize"
  | "translate"
  | "rewrite"
  | "reply"
  | "explain"
  | "explain_code"
  | "find_bugs"
  | "document"
  | "fix_error"
  | "summarize_url"
  | "open";

export const KIND_LABELS: Record<ClipboardKind, string> = {
  url: "Enlace",
  email: "Correo",
  error: "Error",
  code: "Código",
  longtext: "Texto largo",
  text: "Texto",
};

export const KIND_ACTIONS: Record<ClipboardKind, ClipboardActionId[]> = {
  url: ["summarize_url", "open"],
  email: ["reply", "summarize"],
  error: ["fix_error", "explain"],
  code: ["explain_code", "find_bugs", "document"],
  longtext: ["summarize", "translate", "rewrite", "reply"],
  text: ["explain", "translate", "rewrite", "summarize"],
};

export const ACTION_LABELS: Record<ClipboardActionId, string> = {
  summarize: "Resumir",
  translate: "Traducir",
  rewrite: "Mejorar redacción",
  reply: "Redactar respuesta",
  explain: "Explicar",
  explain_code: "Explicar código",
  find_bugs: "Buscar bugs",
  document: "Documentar",
  fix_error: "Explicar y solucionar",
  summarize_url: "Resumir la página",
  open: "Abrir",
};

const PROMPTS: Record<Exclude<ClipboardActionId, "open">, string> = {
  summarize:
    "Resume esto de forma clara y concisa en español. Devuelve solo el resumen, sin preámbulos:",
  translate:
    "Traduce esto al español de forma natural. Si ya está en español, tradúcelo al inglés. Devuelve solo la traducción:",
  rewrite:
    "Reescribe esto mejorando la redacción, claridad y tono, manteniendo el idioma y el significado. Devuelve solo el texto reescrito:",
  reply:
    "Redacta una respuesta apropiada y profesional a este mensaje, en el mismo idioma. Devuelve solo la respuesta:",
  explain: "Explica esto de forma clara y breve en español, para que cualquiera lo entienda:",
  explain_code: "Explica qué hace este código, paso a paso y en español, de forma concisa:",
  find_bugs:
    "Revisa este código y señala posibles bugs, problemas o mejoras, en español. Sé concreto:",
  document: "Añade comentarios/documentación clara a este código y devuélvelo completo:",
  fix_error:
    "Tengo este error. Explica en español qué significa y cómo solucionarlo, con pasos concretos:",
  summarize_url: "Visita y resume en español el contenido de esta página, con sus puntos clave: ",
};

const URL_TEXT = /^https?:\/\/\S+$/i;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const ERROR_WORDS = [
  "traceback",
  "exception",
  "error:",
  "errno",
  "stack trace",
  "undefined is not",
  "cannot read propert",
  "nullpointer",
  "segmentation fault",
  "panic:",
  "typeerror",
  "valueerror",
];
const STACK_FRAME = /at .+\(.+:\d+\)/i;
const CODE_WORDS = [
  "function ",
  "def ",
  "const ",
  "let ",
  "var ",
  "import ",
  "class ",
  "=>",
  "public ",
  "private ",
  "#include",
  "console.log",
  "print(",
];
const HTML_TAG = /<\/?[a-zA-Z][a-zA-Z0-9-]*(?:\s[^<>]*)?\/?>/;
const LONG_TEXT = 280;

function looksLikeError(text: string): boolean {
  const lower = text.toLowerCase();
  return ERROR_WORDS.some((word) => lower.includes(word)) || STACK_FRAME.test(text);
}

function looksLikeCode(text: string): boolean {
  return text.split(/\r?\n/).some((line) => {
    if (CODE_WORDS.some((word) => line.includes(word)) || HTML_TAG.test(line)) return true;
    const end = line.trimEnd();
    return end.endsWith(";") || end.endsWith("{") || end.endsWith("}");
  });
}

/** The first kind whose test the trimmed text passes. */
export function classifyClipboard(text: string): ClipboardKind {
  const trimmed = text.trim();
  if (URL_TEXT.test(trimmed)) return "url";
  if (EMAIL.test(trimmed)) return "email";
  if (looksLikeError(trimmed)) return "error";
  if (looksLikeCode(trimmed)) return "code";
  if (trimmed.length > LONG_TEXT) return "longtext";
  return "text";
}

/** The request sent to the box: the prompt, then the text after a blank line (the URL right after). */
export function actionRequest(action: Exclude<ClipboardActionId, "open">, text: string): string {
  const trimmed = text.trim();
  if (action === "summarize_url") return `${PROMPTS.summarize_url}${trimmed}`;
  return `${PROMPTS[action]}\n\n${trimmed}`;
}

export const SHOWN_TEXT_LIMIT = 600;

/** The copied text as the dialog shows it: at most 600 characters, then "…". */
export const shownText = (text: string) =>
  text.length > SHOWN_TEXT_LIMIT ? `${text.slice(0, SHOWN_TEXT_LIMIT)}…` : text;
