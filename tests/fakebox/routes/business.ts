// A business box's own data: the configuration "Mi Negocio" saves one section at a time, the
// reading of the business's web site (pending for a few status checks, then its new products),
// and the smart-home scenes with their phrases.
import { detail, isAnswer, requireUser, type FakeBox } from "../server";
import { bodyOf } from "./shell";

export interface FakeScene {
  id: string;
  name: string;
  icon: string;
  actions: { action: string; brightness?: number }[];
  trigger_phrases: string[];
  is_active: boolean;
}

export interface BusinessControls {
  config: Record<string, unknown>;
  /** The site a resync reads, and what it finds there. */
  site: { url: string | null; status: "idle" | "pending" | "ready" | "error"; items: unknown[] };
  /** How many status checks a read stays "pending"; null keeps it pending for good. */
  pendingChecks: number | null;
  /** What the next read finds, and whether it fails. */
  foundItems: { name: string; description: string; price: string }[];
  readFails: boolean;
  checksLeft: number;
  scenes: FakeScene[];
}

const SECTIONS = [
  "business_name",
  "business_type",
  "business_description",
  "contact",
  "hours",
  "services",
  "faq",
  "policies",
  "custom_instructions",
  "iot_config",
];

const controls = new WeakMap<FakeBox, BusinessControls>();

export function businessControls(box: FakeBox): BusinessControls {
  let state = controls.get(box);
  if (!state) {
    state = {
      config: {},
      site: { url: null, status: "idle", items: [] },
      pendingChecks: 2,
      foundItems: [
        { name: "Tacos al pastor", description: "Orden de 5", price: "95" },
        { name: "Agua de horchata", description: "Litro", price: "40" },
      ],
      readFails: false,
      checksLeft: 0,
      scenes: [],
    };
    controls.set(box, state);
  }
  return state;
}

export function installBusinessRoutes(box: FakeBox): void {
  const biz = businessControls(box);
  const whole = () => ({ config: biz.config });

  box.route("GET", "business/config", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return {
      body: {
        ...whole(),
        workspace_id: box.state.workspace.id,
        workspace_name: box.state.workspace.name,
        persona_type: box.state.workspace.persona_type,
      },
    };
  });
  box.route("PATCH", "business/config", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    const keys = Object.keys(body);
    if (keys.length === 0 || keys.some((k) => !SECTIONS.includes(k))) {
      return { status: 422, body: detail.text("Sección desconocida") };
    }
    if ("business_name" in body && String(body.business_name ?? "").trim() === "") {
      return { status: 422, body: detail.text("El nombre es obligatorio") };
    }
    biz.config = { ...biz.config, ...body };
    return { body: whole() };
  });

  box.route("POST", "business/website/resync", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const given = bodyOf(ctx).url;
    const url = typeof given === "string" && given.trim() ? given.trim() : biz.site.url;
    if (!url || !/^https?:\/\//.test(url)) {
      return { status: 422, body: detail.text("El enlace del sitio no es válido") };
    }
    biz.site = { url, status: "pending", items: [] };
    biz.checksLeft = biz.pendingChecks ?? Number.POSITIVE_INFINITY;
    const contact = (biz.config.contact ?? {}) as Record<string, unknown>;
    biz.config = { ...biz.config, contact: { ...contact, website: url } };
    return { body: { url, status: "pending" } };
  });
  box.route("GET", "business/website/resync-status", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    if (biz.site.status === "pending") {
      if (biz.checksLeft > 0) biz.checksLeft -= 1;
      else
        biz.site = biz.readFails
          ? { ...biz.site, status: "error" }
          : { ...biz.site, status: "ready", items: biz.foundItems };
    }
    return { body: { status: biz.site.status, new_items: biz.site.items } };
  });
  box.route("POST", "business/website/apply-products", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const items = bodyOf(ctx).items;
    if (!Array.isArray(items))
      return { status: 422, body: detail.text("items debe ser una lista") };
    const services = Array.isArray(biz.config.services) ? biz.config.services : [];
    biz.config = {
      ...biz.config,
      services: [...services, ...items.map((i) => ({ category: "", ...(i as object) }))],
    };
    biz.site = { ...biz.site, items: [] };
    return { body: { added: items.length } };
  });
  box.route("DELETE", "business/website", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    biz.site = { url: null, status: "idle", items: [] };
    const contact = (biz.config.contact ?? {}) as Record<string, unknown>;
    biz.config = { ...biz.config, contact: { ...contact, website: "" } };
    return { status: 204 };
  });

  box.route("GET", "iot/scenes", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { scenes: biz.scenes } };
  });
  box.route("PATCH", "iot/scenes/:id", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const scene = biz.scenes.find((s) => s.id === ctx.params.id);
    if (!scene) return { status: 404, body: detail.text("Escena no encontrada") };
    const body = bodyOf(ctx);
    if (typeof body.is_active === "boolean") scene.is_active = body.is_active;
    if (Array.isArray(body.trigger_phrases)) {
      scene.trigger_phrases = body.trigger_phrases.filter(
        (p): p is string => typeof p === "string",
      );
    }
    return { body: scene };
  });
}

/** `make run`'s business: a restaurant with its hours, two dishes and an evening scene. */
export function seedBusinessDemo(box: FakeBox): void {
  const biz = businessControls(box);
  biz.config = {
    business_name: "La Fonda de Rosa",
    business_type: "restaurante",
    business_description: "Cocina mexicana casera.",
    contact: {
      phone: "5512345678",
      email: "hola@fondarosa.mx",
      website: "",
      social_media: { instagram: "@fondarosa" },
    },
    hours: { schedule: [{ days: "Lunes a sábado", open: "09:00", close: "18:00" }], notes: "" },
    services: [{ name: "Comida corrida", description: "Sopa, guisado y agua", price: "120" }],
    faq: [{ question: "¿Tienen estacionamiento?", answer: "Sí, para 10 autos." }],
    policies: ["Reservaciones con un día de anticipación"],
    custom_instructions: "",
    iot_config: { enabled: true, auto_control: true },
  };
  biz.scenes = [
    {
      id: "scene-1",
      name: "Cierre del día",
      icon: "🌙",
      actions: [{ action: "set_brightness", brightness: 20 }, { action: "off" }],
      trigger_phrases: ["ya cerramos"],
      is_active: true,
    },
  ];
}
