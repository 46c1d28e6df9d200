// The cloud's governance on the fake box: the destinations the assistant may send files to, the
// append-only audit log chained by hashes (paged by seq, with statistics, verification and the
// purge of deleted accounts' entries), the quarantine inbox whose approvals land in the cloud
// tree, and the quota. The audit answers 403 to anyone but an administrator, as the box does.
import { createHash } from "node:crypto";
import type { CloudTree, CloudNode } from "../cloudTree";
import { PIXEL_PNG } from "../cloudTree";
import { bytesAnswer } from "../fileAnswers";
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";

export interface FakeDestination {
  id: string;
  kind: string;
  label: string;
  value: string;
  is_active: boolean;
  max_files_per_day?: number;
  last_used_at?: string;
}

export interface FakeAuditEntry {
  seq: number;
  created_at: string;
  action: string;
  channel: string;
  resource: string;
  user_id: string;
  prev_hash: string;
  row_hash: string;
  metadata: Record<string, unknown>;
}

export interface FakeInboxItem {
  rel_path: string;
  name: string;
  size_bytes: number;
  mtime: string;
  is_image: boolean;
  suggested_subfolder: string;
  bytes: Uint8Array;
}

export interface CloudAdminControls {
  destinations: FakeDestination[];
  audit: FakeAuditEntry[];
  inbox: FakeInboxItem[];
  /** The linked Telegram chat id offered as a suggestion, or null. */
  telegramChat: string | null;
  /** Appends an entry with its hash chained to the previous one. */
  record(entry: Omit<FakeAuditEntry, "seq" | "prev_hash" | "row_hash" | "created_at">): void;
  /** Changes an entry after the fact, so the verification finds the break. */
  tamper(seq: number): void;
  quotaBytes: number;
}

const controls = new WeakMap<FakeBox, CloudAdminControls>();

export function cloudAdminControls(box: FakeBox): CloudAdminControls {
  const found = controls.get(box);
  if (!found) throw new Error("the cloud admin routes are not installed on this box");
  return found;
}

const bodyOf = (ctx: RequestContext): Record<string, unknown> =>
  ctx.body && typeof ctx.body === "object" ? (ctx.body as Record<string, unknown>) : {};
const KINDS = new Set(["telegram_chat", "email", "internal_user", "http_webhook"]);
const FOLDERS = ["documents", "images", "audio", "data", "spreadsheets", "misc"];

const hashOf = (e: Omit<FakeAuditEntry, "row_hash">) =>
  createHash("sha256")
    .update(
      JSON.stringify([
        e.seq,
        e.created_at,
        e.action,
        e.channel,
        e.resource,
        e.user_id,
        e.prev_hash,
        e.metadata,
      ]),
    )
    .digest("hex");

const withoutStampName = (name: string) => name.replace(/^\d{8}T\d{6}Z__/, "");

function preview(value: string): string {
  if (value.length <= 6) return value;
  return `${value.slice(0, 3)}…${value.slice(-3)}`;
}

function folderAt(root: CloudNode, names: string[], modified: string): CloudNode {
  let node = root;
  for (const name of names) {
    let next = node.children?.find(
      (c) => c.name.toLowerCase() === name.toLowerCase() && c.children,
    );
    if (!next) {
      next = { name, children: [], size: 0, modified };
      (node.children ??= []).push(next);
    }
    node = next;
  }
  return node;
}

export function installCloudAdminRoutes(box: FakeBox, tree: CloudTree): void {
  const now = () => new Date(box.clock.now()).toISOString();
  const ana = box.state.profiles.find((p) => p.role === "admin")?.id ?? "p-ana";
  let nextId = 1;

  const mine: CloudAdminControls = {
    destinations: [
      {
        id: "d-1",
        kind: "telegram_chat",
        label: "Mi Telegram",
        value: "123456789",
        is_active: true,
        max_files_per_day: 20,
        last_used_at: new Date(box.clock.now() - 86_400_000).toISOString(),
      },
      {
        id: "d-2",
        kind: "email",
        label: "Correo del trabajo",
        value: "ana@example.com",
        is_active: false,
      },
    ],
    audit: [],
    inbox: [
      {
        rel_path: "inbox/20260105T101500Z__factura_enero.pdf",
        name: "20260105T101500Z__factura_enero.pdf",
        size_bytes: 182_400,
        mtime: new Date(box.clock.now() - 2 * 3_600_000).toISOString(),
        is_image: false,
        suggested_subfolder: "documents/Facturas",
        bytes: new TextEncoder().encode("%PDF-1.4 factura"),
      },
      {
        rel_path: "inbox/20260105T111500Z__foto.png",
        name: "20260105T111500Z__foto.png",
        size_bytes: PIXEL_PNG.length,
        mtime: new Date(box.clock.now() - 5 * 60_000).toISOString(),
        is_image: true,
        suggested_subfolder: "images",
        bytes: PIXEL_PNG,
      },
    ],
    telegramChat: "123456789",
    quotaBytes: 10 * 1024 ** 3,
    record(fields) {
      const prev = this.audit[this.audit.length - 1];
      const base = {
        ...fields,
        seq: (prev?.seq ?? 0) + 1,
        created_at: now(),
        prev_hash: prev?.row_hash ?? "0".repeat(64),
      };
      this.audit.push({ ...base, row_hash: hashOf(base) });
    },
    tamper(seq) {
      const entry = this.audit.find((e) => e.seq === seq);
      if (entry) entry.resource += ".cambiado";
    },
  };
  controls.set(box, mine);
  // Enough history for a second page of the log.
  const ACTIONS = [
    "ingest_ok",
    "read",
    "write",
    "send_external",
    "delete",
    "av_clean",
    "quarantine",
  ];
  const CHANNELS = ["api", "telegram", "agent", "watcher"];
  for (let i = 0; i < 64; i += 1) {
    mine.record({
      action: ACTIONS[i % ACTIONS.length],
      channel: CHANNELS[i % CHANNELS.length],
      resource: `/data/cloud/users/${ana}/documents/archivo-${i + 1}.pdf`,
      user_id: i % 5 === 4 ? "p-borrado" : ana,
      metadata: { size: 1000 + i },
    });
  }

  type Handler = (ctx: RequestContext, profileId: string) => Answer | Promise<Answer>;
  const route = (method: string, path: string, handler: Handler) =>
    box.route(method, path, (ctx) => {
      const claims = requireUser(ctx);
      if (isAnswer(claims)) return claims;
      return handler(ctx, claims.sub);
    });
  const adminRoute = (method: string, path: string, handler: Handler) =>
    route(method, path, (ctx, profileId) => {
      const profile = box.state.profiles.find((p) => p.id === profileId);
      if (profile?.role !== "admin") return { status: 403, body: detail.text("Solo admin") };
      return handler(ctx, profileId);
    });

  const shown = (d: FakeDestination) => {
    const { value, ...rest } = d;
    return { ...rest, value_preview: preview(value) };
  };

  route("GET", "cloud/destinations", () => ({ body: mine.destinations.map(shown) }));
  route("GET", "cloud/destinations/suggest", () => ({
    body: mine.telegramChat ? { telegram_chat: mine.telegramChat } : {},
  }));
  route("POST", "cloud/destinations", (ctx) => {
    const body = bodyOf(ctx);
    const kind = String(body.kind ?? "");
    const label = typeof body.label === "string" ? body.label.trim() : "";
    const value = typeof body.value === "string" ? body.value.trim() : "";
    if (!KINDS.has(kind) || !label || !value) {
      return { status: 422, body: detail.text("kind, label y value son obligatorios") };
    }
    if (kind === "telegram_chat" && !/^-?\d+$/.test(value)) {
      return { status: 422, body: detail.text("chat_id debe ser numérico") };
    }
    const cap = body.max_files_per_day;
    if (cap !== undefined && !(Number.isInteger(cap) && (cap as number) > 0)) {
      return { status: 422, body: detail.text("max_files_per_day debe ser positivo") };
    }
    const dest: FakeDestination = {
      id: `d-${100 + nextId++}`,
      kind,
      label,
      value,
      is_active: true,
      max_files_per_day: (cap as number | undefined) ?? 30,
    };
    mine.destinations.push(dest);
    return { status: 201, body: { status: "created", id: dest.id } };
  });
  const destination = (ctx: RequestContext) =>
    mine.destinations.find((d) => d.id === ctx.params.id);
  route("PATCH", "cloud/destinations/:id", (ctx) => {
    const dest = destination(ctx);
    if (!dest) return { status: 404, body: detail.text("Destino no encontrado") };
    const active = bodyOf(ctx).is_active;
    if (typeof active === "boolean") dest.is_active = active;
    return { body: { status: "updated" } };
  });
  route("DELETE", "cloud/destinations/:id", (ctx) => {
    const dest = destination(ctx);
    if (!dest) return { status: 404, body: detail.text("Destino no encontrado") };
    mine.destinations.splice(mine.destinations.indexOf(dest), 1);
    return { status: 204 };
  });

  adminRoute("GET", "cloud/audit", (ctx) => {
    const q = ctx.query;
    const limit = Math.min(500, Number(q.get("limit") ?? "50") || 50);
    const before = q.get("before_seq");
    const since = q.get("since");
    const entries = [...mine.audit]
      .reverse()
      .filter((e) => before === null || e.seq < Number(before))
      .filter((e) => !q.get("action") || e.action === q.get("action"))
      .filter((e) => !q.get("channel") || e.channel === q.get("channel"))
      .filter((e) => !since || e.created_at >= since)
      .slice(0, limit);
    return { body: { entries } };
  });
  adminRoute("GET", "cloud/audit/stats", () => {
    const counts = new Map<string, number>();
    for (const e of mine.audit) counts.set(e.action, (counts.get(e.action) ?? 0) + 1);
    const by_action = [...counts]
      .map(([action, count]) => ({ action, count }))
      .sort((a, b) => b.count - a.count);
    return { body: { total: mine.audit.length, by_action } };
  });
  adminRoute("GET", "cloud/audit/verify", () => {
    let prev = mine.audit[0]?.prev_hash ?? "";
    for (const e of mine.audit) {
      const { row_hash, ...rest } = e;
      if (e.prev_hash !== prev || hashOf(rest) !== row_hash) {
        return {
          body: {
            ok: false,
            rows: mine.audit.length,
            broken_at_seq: e.seq,
            reason: "row_hash mismatch",
          },
        };
      }
      prev = row_hash;
    }
    return { body: { ok: true, rows: mine.audit.length, broken_at_seq: null, reason: null } };
  });
  adminRoute("POST", "cloud/audit/purge_orphaned", () => {
    const live = new Set(box.state.profiles.map((p) => p.id));
    const kept = mine.audit.filter((e) => !e.user_id || live.has(e.user_id));
    const deleted = mine.audit.length - kept.length;
    // The chain starts again from the entries kept, as the box re-anchors it.
    mine.audit = [];
    for (const { action, channel, resource, user_id, metadata } of kept) {
      mine.record({ action, channel, resource, user_id, metadata });
    }
    return { body: { deleted } };
  });

  const inboxView = ({
    rel_path,
    name,
    size_bytes,
    mtime,
    is_image,
    suggested_subfolder,
  }: FakeInboxItem) => ({
    rel_path,
    name,
    size_bytes,
    mtime,
    is_image,
    suggested_subfolder,
  });
  const inboxItem = (relPath: unknown) =>
    typeof relPath === "string" ? mine.inbox.find((i) => i.rel_path === relPath) : undefined;

  route("GET", "cloud/inbox", () => ({ body: mine.inbox.map(inboxView) }));
  route("GET", "cloud/inbox/preview", (ctx) => {
    const item = inboxItem(ctx.query.get("rel_path"));
    if (!item?.is_image) return { status: 404, body: detail.text("Sin vista previa") };
    return bytesAnswer(item.bytes, withoutStampName(item.name));
  });
  route("POST", "cloud/inbox/approve", (ctx, profileId) => {
    const body = bodyOf(ctx);
    const item = inboxItem(body.rel_path);
    if (!item) return { status: 404, body: detail.text("No está en el inbox") };
    const target = String(body.target_path ?? body.target_subfolder ?? item.suggested_subfolder);
    const names = target.split("/").filter((s) => s !== "" && s !== "." && s !== "..");
    if (names.length === 0 || !FOLDERS.includes(names[0])) {
      return { status: 422, body: detail.text("Carpeta de destino no válida") };
    }
    const folder = folderAt(tree.cloud.node, names, now());
    const name = tree.freeName(folder, withoutStampName(item.name));
    (folder.children ??= []).push({
      name,
      bytes: item.bytes,
      size: item.bytes.length,
      modified: now(),
    });
    mine.inbox.splice(mine.inbox.indexOf(item), 1);
    mine.record({
      action: "ingest_ok",
      channel: "api",
      resource: `/data/cloud/users/${profileId}/${names.join("/")}/${name}`,
      user_id: profileId,
      metadata: { from: item.rel_path },
    });
    return { body: { status: "approved", path: `${names.join("/")}/${name}` } };
  });
  route("POST", "cloud/inbox/delete", (ctx) => {
    const item = inboxItem(bodyOf(ctx).rel_path);
    if (!item) return { status: 404, body: detail.text("No está en el inbox") };
    mine.inbox.splice(mine.inbox.indexOf(item), 1);
    return { status: 204 };
  });

  route("GET", "cloud/usage", () => {
    const breakdown: Record<string, number> = {};
    for (const child of tree.cloud.node.children ?? []) {
      if (!child.children) continue;
      let size = 0;
      for (const [, node] of tree.walk(tree.cloud, child)) if (!node.children) size += node.size;
      breakdown[child.name] = size;
    }
    breakdown.inbox = mine.inbox.reduce((sum, i) => sum + i.size_bytes, 0);
    const used = Object.values(breakdown).reduce((a, b) => a + b, 0);
    const quota = mine.quotaBytes;
    return {
      body: {
        used_bytes: used,
        quota_bytes: quota,
        free_bytes: Math.max(0, quota - used),
        percent_used: quota > 0 ? Math.round((used / quota) * 1000) / 10 : 0,
        use_case: box.state.useCase ?? "personal",
        breakdown,
      },
    };
  });
}
