// The box's API keys on the fake box: a scope catalogue whose implications hold a chain, a diamond
// and a cycle, keys whose whole text exists only in the create answer, the approvals programs wait
// for, the public route (its changes confirmed with the password and, while two-factor sign-in is
// on, a code), each key's conversations and calls; the role preambles and file access of a
// business; and, outside the API root, "/velmora/v1/messages", which answers a program that brings
// a key this box issued. `apiKeyControls` holds the state; `seedApiKeysDemo` fills what `make run`
// shows.
import { randomBytes } from "node:crypto";
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { adminOnly, checkSecondFactor, isProfile } from "./settings";
import { bodyOf } from "./shell";
import type { FakeProfile } from "../state";

export interface FakeApiKey {
  id: string;
  name: string;
  key_prefix: string;
  /** The whole key: kept only so the messages route can recognise it; never answered again. */
  secret: string;
  scopes: string[];
  status: "active" | "revoked";
  trusted_input: boolean;
  expires_at: string;
  created_at: string;
  last_used_at: string | null;
  last_used_ip: string | null;
  revoked_at: string | null;
  persona: { name: string; personality: string; knowledge: string } | null;
}

export interface FakeApiMessage {
  id: string;
  role: "user" | "assistant";
  content: string;
  created_at: string;
}

export interface FakeApiConversation {
  id: string;
  title: string;
  created_at: string;
  messages: FakeApiMessage[];
}

export interface FakeApiCall {
  ts: string;
  method: string;
  route: string;
  tool: string | null;
  status: number;
  ms: number;
}

export interface FakeConfirmation {
  id: string;
  key_id: string;
  tool: string | null;
  preview: string;
  expires_at: string;
  status: "pending" | "approved" | "denied";
}

export interface FileScope {
  mode: "none" | "own_only" | "allowlist";
  include_own: boolean;
  folders: string[];
  types: string[];
}

export interface ApiKeyControls {
  keys: FakeApiKey[];
  conversations: Map<string, FakeApiConversation[]>;
  calls: Map<string, FakeApiCall[]>;
  confirmations: FakeConfirmation[];
  exposure: { enabled: boolean; configured: boolean; public_url: string; mesh_hint: string };
  catalogue: { scopes: unknown[]; presets: unknown[]; defaults: string[] };
  preambles: Record<"owner" | "operator" | "viewer", string>;
  fileAccess: Record<"viewer" | "operator", FileScope>;
  availableFolders: string[];
  /** The answer the messages route gives. */
  answerText: string;
  /** Adds a key as if it had been created, and gives it with its whole text. */
  issue(fields: Partial<FakeApiKey> & { name: string }): FakeApiKey;
  seedConversations(keyId: string, count: number): void;
}

export const SCOPE_CATALOGUE = {
  scopes: [
    {
      scope: "chat",
      label: "Conversar",
      help: "Hablar con tu Velmora.",
      group: "Conversar",
      tools: [],
      implies: [],
    },
    {
      scope: "tools:read",
      label: "Ver tus cosas",
      help: "Tu calendario, tus notas y tus archivos, para contestar.",
      group: "Tus cosas",
      tools: ["calendar_list", "items_search", "files_search"],
      implies: ["chat"],
    },
    {
      scope: "tools:effect",
      label: "Pedir acciones",
      help: "Mandar correos o mover dispositivos, siempre con tu aprobación.",
      group: "Tus cosas",
      tools: ["send_email", "device_set"],
      implies: ["tools:read"],
    },
    {
      scope: "tools:effect:direct",
      label: "Actuar sin preguntar",
      help: "Lo mismo, sin esperar a que lo apruebes.",
      group: "Tus cosas",
      tools: [],
      implies: ["tools:effect"],
    },
    {
      scope: "agents:read",
      label: "Ver tus agentes",
      help: "La lista de tus agentes y sus corridas.",
      group: "Agentes",
      tools: ["agents_list"],
      implies: ["chat"],
    },
    {
      scope: "agents:run",
      label: "Correr tus agentes",
      help: "Disparar un agente con datos de afuera.",
      group: "Agentes",
      tools: ["agents_run"],
      implies: ["agents:read", "tools:read"],
    },
    {
      scope: "mcp:use",
      label: "Usar tus conectores",
      help: "Llamar a las herramientas de tus servidores MCP.",
      group: "Agentes",
      tools: [],
      implies: ["mcp:list"],
    },
    {
      scope: "mcp:list",
      label: "Ver tus conectores",
      help: "Saber qué servidores MCP tienes.",
      group: "Agentes",
      tools: [],
      implies: ["mcp:use"],
    },
    {
      scope: "files:share",
      label: "Compartir archivos",
      help: "Crear enlaces para compartir.",
      tools: [],
      implies: [],
    },
  ],
  presets: [
    {
      id: "conversar",
      label: "Solo conversar",
      help: "Platica, sin ver nada tuyo.",
      scopes: ["chat"],
    },
    {
      id: "asistente",
      label: "Asistente",
      help: "Conversa y usa tus cosas para contestar.",
      scopes: ["tools:read"],
    },
    {
      id: "agente",
      label: "Agente",
      help: "Corre tus agentes y pide acciones con tu aprobación.",
      scopes: ["agents:run", "tools:effect"],
    },
  ],
  defaults: ["chat"],
};

const ROLE_TEXTS = {
  owner: {
    label: "Dueño",
    default: "Eres la asistente de {user_name}, dueña del negocio. Tienes acceso interno completo.",
  },
  operator: {
    label: "Empleado",
    default: "Ayudas a {user_name}, que trabaja en el negocio. Sin datos sensibles.",
  },
  viewer: {
    label: "Cliente",
    default: "Atiendes a {user_name}, cliente del negocio. Solo información pública.",
  },
} as const;

const FILE_TYPES = [
  { key: "pdf", label: "PDF" },
  { key: "image", label: "Imágenes" },
  { key: "sheet", label: "Hojas de cálculo" },
];

const controls = new WeakMap<FakeBox, ApiKeyControls>();
const iso = (ms: number) => new Date(ms).toISOString();
const id = (kind: string) => `${kind}-${randomBytes(4).toString("hex")}`;

export function apiKeyControls(box: FakeBox): ApiKeyControls {
  const found = controls.get(box);
  if (found) return found;
  const made: ApiKeyControls = {
    keys: [],
    conversations: new Map(),
    calls: new Map(),
    confirmations: [],
    exposure: {
      enabled: false,
      configured: true,
      public_url: "https://ana.velmora.test/velmora/v1",
      mesh_hint: `${box.url}/velmora/v1`,
    },
    catalogue: SCOPE_CATALOGUE,
    preambles: { owner: "", operator: "", viewer: "" },
    fileAccess: {
      viewer: { mode: "allowlist", include_own: false, folders: ["catalogo"], types: ["pdf"] },
      operator: { mode: "own_only", include_own: true, folders: [], types: [] },
    },
    availableFolders: ["catalogo", "facturas", "precios"],
    answerText: "Mañana tienes dentista a las 17:00 en el Consultorio Roma.",
    issue(fields) {
      const secret = `vlm_${randomBytes(18).toString("hex")}`;
      const now = box.clock.now();
      const key: FakeApiKey = {
        id: id("key"),
        key_prefix: secret.slice(0, 10),
        secret,
        scopes: ["chat"],
        status: "active",
        trusted_input: true,
        expires_at: iso(now + 365 * 86_400_000),
        created_at: iso(now),
        last_used_at: null,
        last_used_ip: null,
        revoked_at: null,
        persona: null,
        ...fields,
      };
      made.keys.push(key);
      return key;
    },
    seedConversations(keyId, count) {
      const list = made.conversations.get(keyId) ?? [];
      const now = box.clock.now();
      for (let n = 0; n < count; n += 1) {
        const at = now - n * 5_400_000;
        list.push({
          id: id("conv"),
          title: n % 20 === 19 ? "" : `Consulta ${count - n}`,
          created_at: iso(at - 60_000),
          messages:
            n % 20 === 19
              ? []
              : [
                  {
                    id: id("msg"),
                    role: "user",
                    content: `¿Qué pedidos entraron hoy? (${count - n})`,
                    created_at: iso(at - 60_000),
                  },
                  {
                    id: id("msg"),
                    role: "assistant",
                    content: "Entraron tres pedidos; el más grande es de la tienda Roma.",
                    created_at: iso(at),
                  },
                ],
        });
      }
      made.conversations.set(keyId, list);
    },
  };
  controls.set(box, made);
  return made;
}

/** What `make run` shows: two working keys, one revoked that left conversations, one approval. */
export function seedApiKeysDemo(box: FakeBox): void {
  const area = apiKeyControls(box);
  const now = box.clock.now();
  const zapier = area.issue({
    name: "Zapier",
    scopes: ["chat", "tools:read", "tools:effect"],
    last_used_at: iso(now - 3_600_000),
    last_used_ip: "100.64.0.9",
  });
  area.seedConversations(zapier.id, 65);
  area.calls.set(zapier.id, [
    {
      ts: iso(now - 3_600_000),
      method: "POST",
      route: "/velmora/v1/messages",
      tool: null,
      status: 200,
      ms: 840,
    },
    {
      ts: iso(now - 3_500_000),
      method: "POST",
      route: "/velmora/v1/messages",
      tool: "send_email",
      status: 202,
      ms: 1210,
    },
  ]);
  area.issue({ name: "Formulario de la tienda", scopes: ["chat"], trusted_input: false });
  const old = area.issue({
    name: "cli vieja",
    status: "revoked",
    revoked_at: iso(now - 2 * 86_400_000),
    last_used_at: iso(now - 3 * 86_400_000),
  });
  area.seedConversations(old.id, 2);
  area.confirmations.push({
    id: "conf-1",
    key_id: zapier.id,
    tool: "send_email",
    preview: "Mandar el reporte semanal a contabilidad@ejemplo.mx",
    expires_at: iso(now + 3_600_000),
    status: "pending",
  });
}

function publicKey(area: ApiKeyControls, key: FakeApiKey) {
  const shown: Partial<FakeApiKey> = { ...key };
  delete shown.secret;
  return { ...shown, conversation_count: area.conversations.get(key.id)?.length ?? 0 };
}

// Key creation and the public route ask who is changing them: the owner's password, then her code
// while her second factor is on. A wrong one is 403: 401 means the session's token, which the
// client would refresh and send again.
function refusesCredential(
  box: FakeBox,
  me: FakeProfile,
  body: Record<string, unknown>,
): Answer | null {
  if (typeof body.credential !== "string" || body.credential !== me.password) {
    return { status: 403, body: detail.coded("bad_credential", "Contraseña incorrecta") };
  }
  if (me.twoFactor) {
    if (typeof body.totp_code !== "string" || body.totp_code === "") {
      return { status: 403, body: detail.coded("totp_required", "Falta el código 2FA") };
    }
    if (!checkSecondFactor(box, me.id, body.totp_code)) {
      return { status: 403, body: detail.coded("bad_totp", "Código 2FA incorrecto") };
    }
  }
  return null;
}

/** A folder as a business may name it: relative, no empty or ".." segment, no drive. */
export function plainFolder(folder: unknown): folder is string {
  if (typeof folder !== "string" || folder === "") return false;
  if (folder.startsWith("/") || /^[A-Za-z]:/.test(folder) || folder.includes("\\")) return false;
  return folder.split("/").every((part) => part !== "" && part !== "." && part !== "..");
}

const SCOPE_MODES = ["none", "own_only", "allowlist"];

function readFileScope(value: unknown): FileScope | null {
  const raw = value && typeof value === "object" ? (value as Record<string, unknown>) : null;
  if (!raw || typeof raw.mode !== "string" || !SCOPE_MODES.includes(raw.mode)) return null;
  const folders = Array.isArray(raw.folders) ? raw.folders : [];
  const types = Array.isArray(raw.types) ? raw.types : [];
  if (!folders.every(plainFolder) || !types.every((t) => typeof t === "string")) return null;
  return {
    mode: raw.mode as FileScope["mode"],
    include_own: raw.include_own === true,
    folders: folders as string[],
    types: types as string[],
  };
}

export function installApiKeyRoutes(box: FakeBox): void {
  const area = () => apiKeyControls(box);
  const admin = (ctx: RequestContext) => adminOnly(ctx);
  const keyOf = (ctx: RequestContext) => area().keys.find((k) => k.id === ctx.params.id);
  const noKey: Answer = { status: 404, body: detail.text("Llave no encontrada") };

  box.route("GET", "api-keys", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    return { body: { keys: area().keys.map((k) => publicKey(area(), k)) } };
  });

  box.route("GET", "api-keys/scopes", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    return { body: area().catalogue };
  });

  box.route("POST", "api-keys", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const body = bodyOf(ctx);
    const refused = refusesCredential(box, me, body);
    if (refused) return refused;
    const name = typeof body.name === "string" ? body.name.trim() : "";
    const scopes = Array.isArray(body.scopes)
      ? body.scopes.filter((s) => typeof s === "string")
      : [];
    if (name === "" || scopes.length === 0) {
      return { status: 422, body: detail.list("name y scopes son obligatorios") };
    }
    const days = body.expires_in_days === undefined ? 365 : Number(body.expires_in_days);
    if (!Number.isInteger(days) || days < 1 || days > 3650) {
      return { status: 422, body: detail.list("expires_in_days debe estar entre 1 y 3650") };
    }
    const persona =
      body.persona && typeof body.persona === "object"
        ? (body.persona as FakeApiKey["persona"])
        : null;
    const key = area().issue({
      name,
      scopes: scopes as string[],
      trusted_input: body.trusted_input !== false,
      expires_at: iso(box.clock.now() + days * 86_400_000),
      persona,
    });
    return {
      status: 201,
      body: {
        id: key.id,
        name: key.name,
        key_prefix: key.key_prefix,
        notice: "guárdala ahora: no se vuelve a mostrar.",
        key: key.secret,
      },
    };
  });

  box.route("PATCH", "api-keys/:id", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    const persona = bodyOf(ctx).persona;
    key.persona =
      persona && typeof persona === "object" ? (persona as FakeApiKey["persona"]) : null;
    return { body: publicKey(area(), key) };
  });

  box.route("POST", "api-keys/:id/revoke", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    key.status = "revoked";
    key.revoked_at = iso(box.clock.now());
    return { status: 204 };
  });

  box.route("GET", "api-keys/confirmations", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const status = ctx.query.get("status");
    const list = area().confirmations.filter((c) => !status || c.status === status);
    return { body: { confirmations: list } };
  });

  for (const verb of ["approve", "deny"] as const) {
    box.route("POST", `api-keys/confirmations/:id/${verb}`, (ctx) => {
      const me = admin(ctx);
      if (!isProfile(me)) return me;
      const found = area().confirmations.find((c) => c.id === ctx.params.id);
      if (!found || found.status !== "pending") {
        return { status: 404, body: detail.text("Esa aprobación ya no está pendiente") };
      }
      found.status = verb === "approve" ? "approved" : "denied";
      return { status: 204 };
    });
  }

  box.route("GET", "api-keys/exposure", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    return { body: area().exposure };
  });

  box.route("PUT", "api-keys/exposure", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const body = bodyOf(ctx);
    const refused = refusesCredential(box, me, body);
    if (refused) return refused;
    if (!area().exposure.configured) {
      return { status: 409, body: detail.text("Esta caja no tiene ruta pública configurada") };
    }
    area().exposure.enabled = body.enabled === true;
    return { body: area().exposure };
  });

  box.route("GET", "api-keys/:id/calls", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    const limit = Number(ctx.query.get("limit") ?? 50);
    return { body: { calls: (area().calls.get(key.id) ?? []).slice(0, limit) } };
  });

  box.route("GET", "api-keys/:id/conversations", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    const all = area().conversations.get(key.id) ?? [];
    const limit = Math.min(Number(ctx.query.get("limit") ?? 30), 100);
    const offset = Number(ctx.query.get("offset") ?? 0);
    const page = all.slice(offset, offset + limit).map((c) => {
      const last = c.messages[c.messages.length - 1];
      return {
        id: c.id,
        title: c.title,
        created_at: c.created_at,
        message_count: c.messages.length,
        last_message: last ? { preview: last.content.slice(0, 80) } : null,
        last_message_at: last?.created_at ?? null,
      };
    });
    return { body: { conversations: page, total: all.length } };
  });

  box.route("GET", "api-keys/:id/conversations/:cid/messages", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    const found = area()
      .conversations.get(key.id)
      ?.find((c) => c.id === ctx.params.cid);
    if (!found) return { status: 404, body: detail.text("Conversación no encontrada") };
    return { body: { messages: found.messages } };
  });

  box.route("DELETE", "api-keys/:id/conversations/:cid", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    const list = area().conversations.get(key.id) ?? [];
    const at = list.findIndex((c) => c.id === ctx.params.cid);
    if (at < 0) return { status: 404, body: detail.text("Conversación no encontrada") };
    list.splice(at, 1);
    return { status: 204 };
  });

  box.route("DELETE", "api-keys/:id/conversations", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const key = keyOf(ctx);
    if (!key) return noKey;
    const deleted = area().conversations.get(key.id)?.length ?? 0;
    area().conversations.set(key.id, []);
    return { body: { deleted } };
  });

  // ---- a business's roles ------------------------------------------------------------------

  const preambles = () =>
    (Object.keys(ROLE_TEXTS) as (keyof typeof ROLE_TEXTS)[]).map((key) => ({
      key,
      label: ROLE_TEXTS[key].label,
      default: ROLE_TEXTS[key].default,
      override: area().preambles[key],
    }));

  box.route("GET", "settings/role-preambles", (ctx) => {
    const me = requireUser(ctx);
    if (isAnswer(me)) return me;
    return { body: { roles: preambles() } };
  });

  box.route("PUT", "settings/role-preambles", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const body = bodyOf(ctx);
    for (const key of ["owner", "operator", "viewer"] as const) {
      if (typeof body[key] !== "string") {
        return { status: 422, body: detail.list(`${key} debe ser texto`) };
      }
    }
    for (const key of ["owner", "operator", "viewer"] as const) {
      area().preambles[key] = String(body[key]).trim();
    }
    return { body: { roles: preambles() } };
  });

  const fileAccess = () => ({
    roles: (["viewer", "operator"] as const).map((key) => ({
      key,
      label: key === "viewer" ? "Cliente" : "Empleado",
      file_scope: area().fileAccess[key],
    })),
    available_folders: [...area().availableFolders].sort(),
    available_types: FILE_TYPES,
  });

  box.route("GET", "settings/file-access", (ctx) => {
    const me = requireUser(ctx);
    if (isAnswer(me)) return me;
    return { body: fileAccess() };
  });

  box.route("PUT", "settings/file-access", (ctx) => {
    const me = admin(ctx);
    if (!isProfile(me)) return me;
    const roles = bodyOf(ctx).roles;
    const given = roles && typeof roles === "object" ? (roles as Record<string, unknown>) : {};
    const read: Partial<Record<"viewer" | "operator", FileScope>> = {};
    for (const key of ["viewer", "operator"] as const) {
      if (given[key] === undefined) continue;
      const scope = readFileScope(given[key]);
      if (!scope) return { status: 422, body: detail.list(`file_scope de ${key} no válido`) };
      read[key] = scope;
    }
    for (const [key, scope] of Object.entries(read) as ["viewer" | "operator", FileScope][]) {
      area().fileAccess[key] = scope;
      for (const folder of scope.folders) {
        if (!area().availableFolders.includes(folder)) area().availableFolders.push(folder);
      }
    }
    return { body: fileAccess() };
  });

  // ---- what another program calls ------------------------------------------------------------

  box.routeOutsideApi("POST", "velmora/v1/messages", (ctx) => {
    const header = ctx.headers.authorization;
    const given = typeof header === "string" && header.startsWith("Bearer ") ? header.slice(7) : "";
    const key = area().keys.find((k) => k.secret === given && k.status === "active");
    if (!key) return { status: 401, body: detail.text("Llave no válida") };
    const input = bodyOf(ctx).input;
    if (typeof input !== "string" || input.trim() === "") {
      return { status: 422, body: detail.list("input es obligatorio") };
    }
    const now = box.clock.now();
    key.last_used_at = iso(now);
    key.last_used_ip = "127.0.0.1";
    const list = area().conversations.get(key.id) ?? [];
    const conversation: FakeApiConversation = {
      id: id("conv"),
      title: input.slice(0, 40),
      created_at: iso(now),
      messages: [
        { id: id("msg"), role: "user", content: input, created_at: iso(now) },
        { id: id("msg"), role: "assistant", content: area().answerText, created_at: iso(now) },
      ],
    };
    list.unshift(conversation);
    area().conversations.set(key.id, list);
    const calls = area().calls.get(key.id) ?? [];
    calls.unshift({
      ts: iso(now),
      method: "POST",
      route: "/velmora/v1/messages",
      tool: null,
      status: 200,
      ms: 35,
    });
    area().calls.set(key.id, calls);
    return { body: { output: area().answerText, conversation_id: conversation.id } };
  });
}
