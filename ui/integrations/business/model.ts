// The business set-up's templates, hours and reply preview, and the sections of "Mi Negocio" as
// the box stores them: read from unknown, and each save's payload built from what was typed.

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

export interface Template {
  id: string;
  label: string;
  icon: string;
  topics: string[];
  scope_violation_reply: string;
  business_name_example: string;
}

export const readTemplates = (value: unknown): Template[] =>
  list(value)
    .map(record)
    .filter((raw) => typeof raw.id === "string" && raw.id !== "")
    .map((raw) => ({
      id: text(raw.id),
      label: text(raw.label),
      icon: text(raw.icon),
      topics: list(raw.topics)
        .map((t) => (typeof t === "string" ? t : text(record(t).name)))
        .filter((t) => t !== ""),
      scope_violation_reply: text(raw.scope_violation_reply),
      business_name_example: text(raw.business_name_example),
    }));

const ICONS: Record<string, string> = {
  Utensils: "🍽️",
  Scissors: "✂️",
  Stethoscope: "🩺",
  ShoppingBag: "🛍️",
  Building2: "🏢",
};
export const templateIcon = (icon: string) => ICONS[icon] ?? "🏢";

/** The out-of-scope reply as customers would read it. */
export function replyPreview(template: Template | null, typedName: string): string {
  const name = typedName.trim() || template?.business_name_example || "tu negocio";
  return (template?.scope_violation_reply ?? "").replaceAll("{{business_name}}", name);
}

export const DAYS = [
  ["mon", "Lunes"],
  ["tue", "Martes"],
  ["wed", "Miércoles"],
  ["thu", "Jueves"],
  ["fri", "Viernes"],
  ["sat", "Sábado"],
  ["sun", "Domingo"],
] as const;
export type DayKey = (typeof DAYS)[number][0];
export interface DayHours {
  open: boolean;
  from: string;
  to: string;
}
export type WeekHours = Record<DayKey, DayHours>;

export const startingHours = (): WeekHours =>
  Object.fromEntries(
    DAYS.map(([key]) => [key, { open: key !== "sun", from: "09:00", to: "18:00" }]),
  ) as WeekHours;

/** The hours as the number's config keeps them, in the browser's time zone. */
export function hoursJson(hours: WeekHours, timezone: string) {
  return {
    timezone,
    schedule: Object.fromEntries(
      DAYS.map(([key]) => {
        const day = hours[key];
        return [key, day.open ? [`${day.from}-${day.to}`] : ["closed"]];
      }),
    ),
  };
}

export const browserZone = () => Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";

// ---- "Mi Negocio" -------------------------------------------------------------------------------

export interface Contact {
  phone: string;
  email: string;
  website: string;
  maps_url: string;
  address: string;
  city: string;
  social_media: Record<string, string>;
}
export interface HoursRow {
  days: string;
  open: string;
  close: string;
}
export interface Service {
  name: string;
  description: string;
  price: string;
  category: string;
}
export interface Faq {
  question: string;
  answer: string;
}
export interface BusinessConfig {
  business_name: string;
  business_type: string;
  business_description: string;
  contact: Contact;
  hours: { schedule: HoursRow[]; notes: string; timezone: string };
  services: Service[];
  faq: Faq[];
  policies: string[];
  custom_instructions: string;
  iot_config: { enabled: boolean; auto_control: boolean };
}

const texts = (raw: Record<string, unknown>, keys: readonly string[]) =>
  Object.fromEntries(
    keys.map((k) => [k, raw[k] === undefined || raw[k] === null ? "" : String(raw[k])]),
  );

export function readConfig(value: unknown): BusinessConfig {
  const raw = record(value);
  const contact = record(raw.contact);
  const hours = record(raw.hours);
  const iot = record(raw.iot_config);
  const social = record(contact.social_media);
  return {
    business_name: text(raw.business_name),
    business_type: text(raw.business_type),
    business_description: text(raw.business_description),
    contact: {
      ...(texts(contact, ["phone", "email", "website", "maps_url", "address", "city"]) as Omit<
        Contact,
        "social_media"
      >),
      social_media: Object.fromEntries(
        Object.entries(social).filter((e): e is [string, string] => typeof e[1] === "string"),
      ),
    },
    hours: {
      schedule: list(hours.schedule).map(
        (r) => texts(record(r), ["days", "open", "close"]) as unknown as HoursRow,
      ),
      notes: text(hours.notes),
      timezone: text(hours.timezone),
    },
    services: list(raw.services).map(
      (r) => texts(record(r), ["name", "description", "price", "category"]) as unknown as Service,
    ),
    faq: list(raw.faq).map((r) => texts(record(r), ["question", "answer"]) as unknown as Faq),
    policies: list(raw.policies).filter((p): p is string => typeof p === "string"),
    custom_instructions: text(raw.custom_instructions),
    iot_config: { enabled: iot.enabled === true, auto_control: iot.auto_control !== false },
  };
}

export const BUSINESS_TYPES = [
  "hotel",
  "clinica",
  "restaurante",
  "retail",
  "oficina",
  "educacion",
  "salon",
  "gimnasio",
  "inmobiliaria",
  "otro",
] as const;

export const typeLabel = (type: string) =>
  type ? type.charAt(0).toUpperCase() + type.slice(1) : type;

export const NETWORKS = ["instagram", "facebook", "tiktok"] as const;

/** One section's PATCH body from its edited copy. */
export const sectionPayload = {
  general: (c: BusinessConfig) => ({
    business_name: c.business_name.trim(),
    business_type: c.business_type,
    business_description: c.business_description,
  }),
  contact: (c: Contact) => ({
    contact: {
      ...c,
      // A network left empty is dropped; the others stay as they were.
      social_media: Object.fromEntries(
        Object.entries(c.social_media).filter(([, v]) => v.trim() !== ""),
      ),
    },
  }),
  hours: (h: BusinessConfig["hours"]) => ({ hours: h }),
  services: (rows: Service[]) => ({ services: rows.filter((r) => r.name.trim() !== "") }),
  faq: (rows: Faq[]) => ({
    faq: rows.filter((r) => r.question.trim() !== "" && r.answer.trim() !== ""),
  }),
  policies: (rows: string[]) => ({ policies: rows.filter((p) => p.trim() !== "") }),
  instructions: (t: string) => ({ custom_instructions: t }),
  iot: (iot: BusinessConfig["iot_config"]) => ({ iot_config: iot }),
};

export const counted = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

// ---- web site and scenes ------------------------------------------------------------------------

export interface SiteItem {
  name: string;
  description: string;
  price: string;
}
export type SiteStatus = { status: "idle" | "pending" | "ready" | "error"; items: SiteItem[] };

export function readSiteStatus(value: unknown): SiteStatus {
  const raw = record(value);
  const status = raw.status;
  return {
    status: status === "pending" || status === "ready" || status === "error" ? status : "idle",
    items: list(raw.new_items).map(
      (r) => texts(record(r), ["name", "description", "price"]) as unknown as SiteItem,
    ),
  };
}

export interface Scene {
  id: string;
  name: string;
  icon: string;
  actions: { action: string; brightness: number | null }[];
  trigger_phrases: string[];
  is_active: boolean;
}

export const readScenes = (value: unknown): Scene[] =>
  list(record(value).scenes)
    .map(record)
    .filter((s) => typeof s.id === "string" || typeof s.id === "number")
    .map((s) => ({
      id: String(s.id),
      name: text(s.name),
      icon: text(s.icon),
      actions: list(s.actions)
        .map(record)
        .map((a) => ({
          action: text(a.action),
          brightness: typeof a.brightness === "number" ? a.brightness : null,
        })),
      trigger_phrases: list(s.trigger_phrases).filter((p): p is string => typeof p === "string"),
      is_active: s.is_active !== false,
    }));

export function actionsText(actions: Scene["actions"]): string {
  return actions
    .map(({ action, brightness }) => {
      if (action === "set_brightness") return `brillo ${brightness ?? 0}%`;
      if (action === "on") return brightness === null ? "encender" : `encender ${brightness}%`;
      return action;
    })
    .join(" · ");
}
