// The ritual's questions as data and rules: which steps each use case asks, what the assistant
// says on each, the forms' checks and acknowledgements, and the registration body they add up to.

export type UseCase = "personal" | "home" | "business";
export type Gender = "f" | "m" | "n";
export type Language = "es" | "en" | "auto";

export type StepId =
  | "USE_CASE"
  | "OWNER"
  | "GENDER"
  | "HOME_NAME"
  | "IDENTITY"
  | "VOICE"
  | "THEME"
  | "AGENT_NAME"
  | "PERSONALITY"
  | "IOT"
  | "PASSWORD"
  | "BIZ_NAME"
  | "BIZ_TYPE"
  | "BIZ_DESC"
  | "BIZ_WEBSITE"
  | "BIZ_LOCATION"
  | "HARDWARE";

export const STEPS_BY_USE_CASE: Record<UseCase, readonly StepId[]> = {
  personal: [
    "USE_CASE",
    "OWNER",
    "GENDER",
    "IDENTITY",
    "VOICE",
    "THEME",
    "AGENT_NAME",
    "PERSONALITY",
    "PASSWORD",
    "HARDWARE",
  ],
  home: [
    "USE_CASE",
    "OWNER",
    "GENDER",
    "HOME_NAME",
    "IDENTITY",
    "VOICE",
    "THEME",
    "AGENT_NAME",
    "PERSONALITY",
    "IOT",
    "PASSWORD",
    "HARDWARE",
  ],
  business: [
    "USE_CASE",
    "BIZ_NAME",
    "BIZ_TYPE",
    "BIZ_DESC",
    "BIZ_WEBSITE",
    "VOICE",
    "THEME",
    "AGENT_NAME",
    "PERSONALITY",
    "BIZ_LOCATION",
    "PASSWORD",
    "HARDWARE",
  ],
};

const isUseCase = (value: string): value is UseCase =>
  value === "personal" || value === "home" || value === "business";

/** A box that fixes its use case never asks for it; any other mode offers all three. */
export const fixedUseCase = (mode: string): UseCase | null => (isUseCase(mode) ? mode : null);

export const initialUseCase = (mode: string): UseCase => fixedUseCase(mode) ?? "personal";

/** The steps shown as dots and walked by "Atrás": the use case's own, without the question a fixed mode answered. */
export function stepsFor(useCase: UseCase, mode: string): readonly StepId[] {
  const steps = STEPS_BY_USE_CASE[useCase];
  return fixedUseCase(mode) ? steps.filter((step) => step !== "USE_CASE") : steps;
}

export const firstStep = (mode: string): StepId => stepsFor(initialUseCase(mode), mode)[0];

export const USE_CASE_LABELS: Record<UseCase, string> = {
  personal: "Personal",
  home: "Hogar",
  business: "Empresarial",
};

export interface BizType {
  id: string;
  label: string;
  description: string;
}

// The registration's own ids; the box maps them to its business configuration.
export const BIZ_TYPES: readonly BizType[] = [
  { id: "hotel", label: "Hospedaje", description: "Hotel, hostal, Airbnb" },
  { id: "clinic", label: "Salud", description: "Clínica, consultorio, laboratorio" },
  { id: "restaurant", label: "Gastronomía", description: "Restaurante, café, bar" },
  { id: "retail", label: "Comercio", description: "Tienda, boutique, showroom" },
  { id: "office", label: "Oficina", description: "Despacho, coworking, agencia" },
  { id: "education", label: "Educación", description: "Escuela, academia, tutoría" },
  { id: "other", label: "Otro", description: "Cualquier otro giro" },
];

/** The salutation of the hour: morning from 05:00, afternoon from 12:00, night from 19:00. */
export function salutation(at: Date): string {
  const hour = at.getHours();
  if (hour >= 5 && hour < 12) return "Buenos días";
  if (hour >= 12 && hour < 19) return "Buenas tardes";
  return "Buenas noches";
}

export const greetingLine = (at: Date) =>
  `${salutation(at)}. Soy Velmora uno, tu asistente de inteligencia artificial, completamente privado y local. Estoy aquí para configurar tu experiencia. Comencemos.`;

/** The first word of a name, or "" for a blank one. */
export const firstWord = (name: string) => name.trim().split(/\s+/)[0] ?? "";

export const capitalised = (word: string) =>
  word ? word.charAt(0).toLocaleUpperCase("es") + word.slice(1) : word;

/** What the forms call the owner: "{First}" (first word, capital initial) or "tú" when unnamed. */
export const firstName = (name: string) => capitalised(firstWord(name)) || "tú";

export interface LineContext {
  useCase: UseCase;
  bizName: string;
}

/** What the assistant says on entering a step; null for the steps that speak their own lines. */
export function stepLine(step: StepId, { useCase, bizName }: LineContext): string | null {
  const business = useCase === "business";
  switch (step) {
    case "USE_CASE":
      return "¿Para qué me usarás principalmente?";
    case "OWNER":
      return useCase === "home"
        ? "¿Cómo te llamas? Así sabré quién administra el hogar."
        : "¿Cómo te llamas? Usaré tu nombre para personalizar nuestra conversación.";
    case "GENDER":
      return "¿Cómo prefieres que me dirija a ti?";
    case "HOME_NAME":
      return "Ponle nombre a tu espacio. Así identificaré tu hogar.";
    case "IDENTITY":
      return "Si quieres, deja que te conozca. Conecto tu correo y aprendo quién eres, aquí mismo, sin que nada salga de tu equipo. Es opcional.";
    case "VOICE":
      return "¿Cómo prefieres que suene mi voz? Elige la que más te guste.";
    case "THEME":
      return "Elige un color para tu espacio. Este color definirá mi apariencia y nuestro entorno.";
    case "AGENT_NAME":
      if (business)
        return "Elige el nombre de tu asistente virtual. Tus clientes se dirigirán a él por este nombre.";
      return useCase === "home"
        ? "Ponle un nombre a tu asistente. Así lo llamará toda la familia."
        : "¿Qué nombre quieres darme? Así me dirigiré contigo.";
    case "PERSONALITY":
      return business
        ? "¿Cómo debería comunicarse el asistente con tus clientes?"
        : "Cuéntame cómo prefieres que me comunique contigo.";
    case "PASSWORD":
      return business
        ? "Por último, crea una clave de administrador. Solo tú tendrás acceso a la configuración."
        : "Por último, protejamos todo esto con una clave. Vivirá solo en tu equipo.";
    case "BIZ_NAME":
      return "¿Cómo se llama tu negocio? Este será el nombre que verán tus clientes.";
    case "BIZ_TYPE":
      return "¿A qué se dedica tu negocio? Así sabré cómo atender a tus clientes.";
    case "BIZ_DESC":
      return `Cuéntame sobre ${bizName.trim() || "tu negocio"}. Mientras más contexto me des, mejor podré atender a tus clientes.`;
    case "BIZ_WEBSITE":
      return "¿Tienes sitio web? Pégalo y aprenderé de él: tu menú, tus productos, tus servicios. Es opcional.";
    case "BIZ_LOCATION":
      return "¿Dónde se ubica tu negocio? Tu dirección me sirve para que tus clientes lleguen.";
    case "HARDWARE":
      return "Estoy preparando tu espacio. Solo un momento.";
    case "IOT":
      return null;
  }
}

export const GENDER_ACKS: Record<Gender, string> = {
  f: "Entendido. Te hablaré en femenino.",
  m: "Entendido. Te hablaré en masculino.",
  n: "Entendido. No lo marcaré.",
};

export const THEME_ACKS: Record<string, string> = {
  neutral: "Neutro. Sobrio, sin distracciones.",
  ocean: "Océano. Un tono que serena.",
  forest: "Bosque. Tranquilo y vivo.",
  sunset: "Atardecer. Cálido, con energía.",
  lavender: "Lavanda. Suave y sereno.",
  rose: "Rosa. Cercano y cálido.",
  sky: "Cielo. Claro y despejado.",
};

export const ownerAck = (name: string) => `Mucho gusto, ${firstName(name)}.`;
export const agentAck = (name: string) => `${capitalised(name.trim())}. Me gusta cómo suena.`;

export const NAME_SUGGESTIONS = {
  personal: ["Atlas", "Nova", "Echo", "Sol", "Aura", "Kai"],
  business: ["Luna", "Concierge", "Sofía", "Max", "Iris"],
} as const;
export const SUGGESTION_EVERY_MS = 1900;

// ---- the password --------------------------------------------------------------------------

export const PASSWORD_SYMBOLS = '!@#$%^&*(),.?":{}|<>';

export interface PasswordChecks {
  length: boolean;
  digit: boolean;
  symbol: boolean;
}

export function passwordChecks(password: string): PasswordChecks {
  return {
    length: password.length >= 8,
    digit: /\d/.test(password),
    symbol: [...password].some((c) => PASSWORD_SYMBOLS.includes(c)),
  };
}

export function passwordValid(password: string, confirm: string): boolean {
  const checks = passwordChecks(password);
  return checks.length && checks.digit && checks.symbol && password === confirm;
}

/** 0 to 4: a point each for 8+ and 12+ characters, a digit, a listed symbol and mixed case. */
export function passwordStrength(password: string): number {
  const checks = passwordChecks(password);
  const mixed = /[a-zà-ÿ]/.test(password) && /[A-ZÀ-Þ]/.test(password);
  const points = [checks.length, password.length >= 12, checks.digit, checks.symbol, mixed];
  return Math.min(4, points.filter(Boolean).length);
}

export const STRENGTH_LABELS = ["Débil", "Débil", "Aceptable", "Buena", "Fuerte"];

// ---- what the ritual collected ------------------------------------------------------------

export interface RitualForm {
  useCase: UseCase;
  ownerName: string;
  gender: Gender;
  password: string;
  agentName: string;
  homeName: string;
  bizName: string;
  bizType: string;
  bizDesc: string;
  bizAddress: string;
  bizMapsUrl: string;
  tone: string;
  language: Language;
  voiceId: string;
  preauthId: string | null;
}

export const CREATIVITY = 0.7;
export const TTS_ENGINE = "kokoro";
export const DEFAULT_AGENT_NAME = "Velmora";

export const agentNameOrDefault = (name: string) => name.trim() || DEFAULT_AGENT_NAME;

/** The body `auth/register` takes: what the steps collected, in the box's field names. */
export function registrationBody(form: RitualForm, timezone: string): Record<string, unknown> {
  const business = form.useCase === "business";
  const body: Record<string, unknown> = {
    owner_name: business ? form.bizName.trim() : form.ownerName.trim(),
    owner_gender: business ? "n" : form.gender,
    password: form.password,
    agent_name: agentNameOrDefault(form.agentName),
    voice_id: form.voiceId,
    tts_engine: TTS_ENGINE,
    use_case: form.useCase,
    personality: business ? form.bizDesc : "",
    language: form.language,
    tone: form.tone,
    creativity: CREATIVITY,
    timezone,
  };
  if (form.useCase === "home" && form.homeName.trim()) body.workspace_name = form.homeName.trim();
  if (business && form.bizName.trim()) body.workspace_name = form.bizName.trim();
  if (business && form.bizType) body.business_type = form.bizType;
  const address = form.bizAddress.trim();
  const mapsUrl = form.bizMapsUrl.trim();
  if (business && (address || mapsUrl)) body.business_location = { address, maps_url: mapsUrl };
  if (form.preauthId) body.onboarding_session_id = form.preauthId;
  return body;
}

export function browserTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

/** `onb_awakened`: "1" for a business or an unnamed owner, else the owner's first name. */
export const awakenedValue = (useCase: UseCase, ownerName: string) =>
  useCase === "business" ? "1" : capitalised(firstWord(ownerName)) || "1";

// ---- the closing line ---------------------------------------------------------------------

export interface WebsiteProfile {
  products?: string[];
  services?: string[];
  about?: string;
  location?: { address?: string };
  maps_url?: string;
}

export interface Glimpse {
  summary?: string;
  facts?: { text: string; category?: string }[];
}

export interface ClosingContext {
  useCase: UseCase;
  ownerName: string;
  bizName: string;
  glimpse: Glimpse | null;
  website: WebsiteProfile | null;
}

export function websiteItems(profile: WebsiteProfile | null): string[] {
  if (!profile) return [];
  return [...(profile.products ?? []), ...(profile.services ?? [])].filter(
    (item) => typeof item === "string" && item.trim() !== "",
  );
}

export function finalLine({ useCase, ownerName, bizName }: ClosingContext): string {
  if (useCase === "business")
    return `Todo listo. ${bizName.trim() || "Tu negocio"} ya tiene su asistente.`;
  const first = capitalised(firstWord(ownerName));
  const start = first ? `Todo listo, ${first}.` : "Todo listo.";
  return useCase === "home"
    ? `${start} Tu hogar inteligente está configurado.`
    : `${start} Tu espacio personal está configurado.`;
}

export function closingLine(context: ClosingContext): string {
  const items = websiteItems(context.website);
  let site = "";
  if (items.length > 0) {
    const more = items.length > 3 ? ", entre otros" : "";
    site = `Leí tu sitio web. Veo que ofreces ${items.slice(0, 3).join(", ")}${more}.`;
  } else if (context.website?.about?.trim()) {
    site = "Leí tu sitio web y ya tengo contexto de tu negocio.";
  }
  const summary = context.glimpse?.summary?.trim();
  const mail = summary ? `Mientras nos conocíamos, leí tu correo. ${summary}` : "";
  return [site, mail, finalLine(context)]
    .map((part) => part.trim())
    .filter(Boolean)
    .join(" ");
}

// ---- the look ------------------------------------------------------------------------------

export type Phase =
  | "PROLOGUE"
  | "EXPANDING"
  | "BIRTH"
  | "NARRATING"
  | "COVENANT"
  | "CONSECRATING"
  | "SUBMITTING"
  | "ERROR";

/** The glow under the orb: faint before the questions, brighter with each, full at the end. */
export function glowOpacity(phase: Phase, index: number, steps: number, reduced: boolean): number {
  let value = 0.12;
  if (phase === "COVENANT") value = 0.28 + 0.5 * (index / Math.max(1, steps - 1));
  else if (phase === "CONSECRATING" || phase === "SUBMITTING") value = 1;
  return reduced ? Math.min(0.5, value) : value;
}
