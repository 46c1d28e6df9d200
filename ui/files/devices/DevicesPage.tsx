import { Laptop, Lock, Monitor, Shield, Smartphone, Tablet, Wifi } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import { deviceDisplayName } from "../../settings";
import { createDevicesApi, type DevicesApi } from "./api";
import {
  NO_TUNNEL,
  ageText,
  deviceAuditLabel,
  fallbackDevice,
  fullDate,
  isOnline,
  othersToRevoke,
  readBrowser,
  type DeviceAuditEvent,
  type DeviceSession,
  type LinkedDevice,
  type LinkedDeviceType,
  type TunnelStatus,
} from "./devices";
import { LinkSection } from "./LinkSection";
import { confirmText } from "../../shell/asks";

const SECTIONS = [
  { id: "devices", label: "Dispositivos", description: "Tu ecosistema conectado" },
  { id: "link", label: "Vincular", description: "Agregar nuevo dispositivo" },
  { id: "security", label: "Seguridad", description: "Sesiones y registro" },
] as const;
type SectionId = (typeof SECTIONS)[number]["id"];

export const LIST_FAILED_TEXT = "No pude cargar la lista de dispositivos; muestro solo este.";

const ICONS: Record<LinkedDeviceType, typeof Laptop> = {
  desktop: Laptop,
  mobile: Smartphone,
  tablet: Tablet,
  browser: Monitor,
  unknown: Monitor,
};

const TILES = [
  ["Cifrado", "AES-256"],
  ["Auth", "JWT + bcrypt"],
  ["Tunel", "Cloudflare"],
  ["Uptime", "99.9%"],
] as const;

export interface DevicesPageProps {
  dark: boolean;
  api?: DevicesApi;
  /** The clock the online rule and the ages read. */
  now?: () => number;
}

const defaultApi = createDevicesApi();

interface Equipment {
  devices: LinkedDevice[];
  listFailed: boolean;
  sessions: DeviceSession[];
  tunnel: TunnelStatus;
}

const NOTHING_YET: Equipment = { devices: [], listFailed: false, sessions: [], tunnel: NO_TUNNEL };

/** The classic devices page: linked devices, linking a new one, and the open sessions. */
export function DevicesPage({ dark, api = defaultApi, now = Date.now }: DevicesPageProps) {
  const [section, setSection] = useState<SectionId>("devices");
  const [revoking, setRevoking] = useState<string | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // The three read together; sessions or tunnel the box could not give stay as shown before.
  const read = useBoxQuery<Equipment>({
    key: ["devices", "equipment"],
    source: api,
    read: async (before) => {
      const [list, open, status] = await Promise.all([api.devices(), api.sessions(), api.tunnel()]);
      return {
        listFailed: list === null,
        devices: list ?? [fallbackDevice(navigator.userAgent, now())],
        sessions: open ?? before?.sessions ?? [],
        tunnel: status ?? before?.tunnel ?? NO_TUNNEL,
      };
    },
  });
  const shown = read.data ?? NOTHING_YET;
  const { devices, listFailed, sessions, tunnel } = shown;
  const { setData, refetch } = read;
  const load = useCallback(async () => void (await refetch()), [refetch]);
  const setDevices = (update: (all: LinkedDevice[]) => LinkedDevice[]) =>
    setData((held = NOTHING_YET) => ({ ...held, devices: update(held.devices) }));
  const setSessions = (update: (all: DeviceSession[]) => DeviceSession[]) =>
    setData((held = NOTHING_YET) => ({ ...held, sessions: update(held.sessions) }));

  const revoke = async (device: LinkedDevice) => {
    const text = "Revocar acceso a este dispositivo? Perdera acceso inmediatamente.";
    if (!(await confirmText(text, "Revocar"))) return;
    setRevoking(device.id);
    const ok = await api.revokeDevice(device.id);
    if (!alive.current) return;
    setRevoking(null);
    if (ok) setDevices((all) => all.filter((d) => d.id !== device.id));
  };
  const revokeAll = async () => {
    if (!(await confirmText("Revocar acceso a TODOS los demas dispositivos?", "Revocar todos")))
      return;
    for (const device of othersToRevoke(devices)) {
      setRevoking(device.id);
      await api.revokeDevice(device.id);
      if (!alive.current) return;
    }
    setRevoking(null);
    await load();
  };
  const closeSession = async (session: DeviceSession) => {
    if (await api.closeSession(session.id)) {
      setSessions((all) => all.filter((s) => s.id !== session.id));
    }
  };

  const muted = dark ? "text-white/60" : "text-vel-text-secondary";
  return (
    <div
      className={`flex min-h-0 flex-col md:h-full md:flex-row ${dark ? "text-white" : "text-slate-900"}`}
    >
      <aside className="flex w-full shrink-0 flex-col gap-1 border-b border-current/10 p-4 md:w-60 md:border-b-0 md:border-r">
        <p className={`mb-2 text-xs font-semibold uppercase ${muted}`}>Dispositivos</p>
        <nav aria-label="Secciones de Mi Equipo">
          {SECTIONS.map((item) => (
            <button
              key={item.id}
              type="button"
              aria-current={item.id === section ? "page" : undefined}
              onClick={() => setSection(item.id)}
              className={`mb-1 w-full rounded-xl px-3 py-2 text-left text-sm ${item.id === section ? "bg-accent text-white" : "hover:bg-black/5 dark:hover:bg-white/10"}`}
            >
              <span className="block font-medium">{item.label}</span>
              <span className="block text-xs opacity-90">{item.description}</span>
            </button>
          ))}
        </nav>
        <div className={`mt-auto flex flex-col gap-1 text-xs ${muted}`}>
          <p className="flex items-center gap-1.5">
            <Lock className="h-3.5 w-3.5" aria-hidden />
            Conexion local cifrada
          </p>
          {tunnel.enabled && (
            <p className="flex items-center gap-1.5">
              <Wifi className="h-3.5 w-3.5" aria-hidden />
              Cloudflare Tunnel · {tunnel.status === "connected" ? "En linea" : "Desconectado"}
            </p>
          )}
        </div>
      </aside>
      <main className="min-w-0 flex-1 overflow-y-auto p-6">
        {section === "devices" && (
          <DevicesSection
            devices={devices}
            sessions={sessions.length}
            listFailed={listFailed}
            revoking={revoking}
            now={now()}
            muted={muted}
            onRevoke={revoke}
            onRevokeAll={revokeAll}
            onLink={() => setSection("link")}
          />
        )}
        {section === "link" && <LinkSection api={api} />}
        {section === "security" && (
          <SecuritySection
            api={api}
            sessions={sessions}
            now={now()}
            muted={muted}
            onClose={closeSession}
          />
        )}
      </main>
    </div>
  );
}

function DevicesSection({
  devices,
  sessions,
  listFailed,
  revoking,
  now,
  muted,
  onRevoke,
  onRevokeAll,
  onLink,
}: {
  devices: LinkedDevice[];
  sessions: number;
  listFailed: boolean;
  revoking: string | null;
  now: number;
  muted: string;
  onRevoke(device: LinkedDevice): Promise<void>;
  onRevokeAll(): Promise<void>;
  onLink(): void;
}) {
  const active = devices.filter((d) => d.isActive);
  const online = active.filter((d) => isOnline(d, now)).length;
  const counters = [
    ["Dispositivos", active.length],
    ["En linea", online],
    ["Sesiones", sessions],
  ] as const;
  return (
    <div className="flex flex-col gap-5">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-xl font-bold">Tu Ecosistema</h2>
          <p className={`text-sm ${muted}`}>
            Todos los dispositivos conectados a tu servidor local de IA.
          </p>
        </div>
        {othersToRevoke(devices).length > 1 && (
          <button
            type="button"
            onClick={() => void onRevokeAll()}
            className="rounded-lg border border-red-500/40 px-3 py-1.5 text-sm text-red-700 dark:text-red-400"
          >
            Revocar todos los demas dispositivos
          </button>
        )}
      </div>
      {listFailed && (
        <p role="alert" className="text-sm text-vel-warning">
          {LIST_FAILED_TEXT}
        </p>
      )}
      <dl className="grid grid-cols-[repeat(auto-fit,minmax(6.5rem,1fr))] gap-3">
        {counters.map(([label, value]) => (
          <div key={label} className="min-w-0 rounded-xl border border-current/10 p-3">
            <dt className={`text-xs [overflow-wrap:anywhere] ${muted}`}>{label}</dt>
            <dd className="text-2xl font-bold">{value}</dd>
          </div>
        ))}
      </dl>
      {active.length === 0 ? (
        <div className="flex flex-col items-center gap-2 rounded-2xl border border-current/10 p-8 text-center">
          <p className="font-semibold">Sin dispositivos vinculados</p>
          <p className={`text-sm ${muted}`}>
            Vincula tu celular, tablet u otros dispositivos para acceder a tu IA desde cualquier
            lugar.
          </p>
          <button
            type="button"
            onClick={onLink}
            className="rounded-lg bg-accent px-4 py-2 text-sm text-white"
          >
            Vincular primer dispositivo
          </button>
        </div>
      ) : (
        <ul className="grid gap-3 md:grid-cols-2">
          {active.map((device) => {
            const Icon = ICONS[device.type];
            const on = isOnline(device, now);
            // A box may name a device with a leading emoji that no font of ours draws.
            const name = deviceDisplayName(device);
            return (
              <li
                key={device.id}
                aria-label={name}
                aria-busy={revoking === device.id}
                className="flex flex-col gap-2 rounded-2xl border border-current/10 p-4"
              >
                <div className="flex items-center gap-2">
                  <Icon className="h-5 w-5 opacity-70" aria-hidden />
                  <p className="min-w-0 flex-1 truncate font-semibold">{name}</p>
                  {device.isCurrent && (
                    <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-[11px] text-emerald-800 dark:text-emerald-400">
                      Este dispositivo
                    </span>
                  )}
                </div>
                <p className={`text-sm ${muted}`}>
                  {device.browser} / {device.os}
                </p>
                <p className={`text-xs ${on ? "text-emerald-700 dark:text-emerald-400" : muted}`}>
                  {on ? "En linea" : "Desconectado"}
                  {!device.isCurrent && ` · ${ageText(device.lastSeenAt, now)}`}
                </p>
                {device.ipAddress && <p className="font-mono text-xs">{device.ipAddress}</p>}
                {device.location && <p className={`text-xs ${muted}`}>{device.location}</p>}
                <p className={`text-xs ${muted}`}>Vinculado {fullDate(device.linkedAt)}</p>
                {!device.isCurrent && (
                  <button
                    type="button"
                    disabled={revoking === device.id}
                    onClick={() => void onRevoke(device)}
                    className="self-start rounded-lg border border-red-500/40 px-3 py-1 text-sm text-red-700 disabled:opacity-50 dark:text-red-400"
                  >
                    {revoking === device.id ? "Revocando…" : "Revocar acceso"}
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function SecuritySection({
  api,
  sessions,
  now,
  muted,
  onClose,
}: {
  api: DevicesApi;
  sessions: DeviceSession[];
  now: number;
  muted: string;
  onClose(session: DeviceSession): Promise<void>;
}) {
  const [open, setOpen] = useState(false);
  const [events, setEvents] = useState<DeviceAuditEvent[]>([]);
  const unfold = async () => {
    const opening = !open;
    setOpen(opening);
    if (opening && events.length === 0) setEvents((await api.audit()) ?? []);
  };
  return (
    <div className="flex flex-col gap-5">
      <h2 className="flex items-center gap-2 text-xl font-bold">
        <Shield className="h-5 w-5" aria-hidden />
        Seguridad y Sesiones
      </h2>
      <section className="rounded-2xl border border-current/10 p-4">
        <h3 className="mb-2 font-semibold">Sesiones activas ({sessions.length})</h3>
        {sessions.length === 0 && <p className={`text-sm ${muted}`}>No hay sesiones activas</p>}
        <ul className="flex flex-col gap-2">
          {sessions.map((session) => {
            const read = readBrowser(session.deviceInfo);
            return (
              <li key={session.id} className="flex items-center gap-3 text-sm">
                <div className="min-w-0 flex-1">
                  <p className="font-medium">
                    {read.browser} / {read.os}
                    {session.isCurrent && (
                      <span className="ml-2 rounded-full bg-emerald-500/15 px-2 py-0.5 text-[11px] text-emerald-800 dark:text-emerald-400">
                        Actual
                      </span>
                    )}
                  </p>
                  <p className={`text-xs ${muted}`}>Creada {fullDate(session.createdAt)}</p>
                </div>
                {!session.isCurrent && (
                  <button
                    type="button"
                    onClick={() => void onClose(session)}
                    className="rounded-lg border px-2 py-1 text-xs"
                  >
                    Cerrar sesion
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      </section>
      <dl className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        {TILES.map(([term, value]) => (
          <div key={term} className="rounded-xl border border-current/10 p-3">
            <dt className={`text-xs ${muted}`}>{term}</dt>
            <dd className="font-semibold">{value}</dd>
          </div>
        ))}
      </dl>
      <section className="rounded-2xl border border-current/10 p-4">
        <h3>
          <button
            type="button"
            aria-expanded={open}
            onClick={() => void unfold()}
            className="w-full text-left font-semibold"
          >
            Registro de actividad
          </button>
        </h3>
        {open && (
          <ul className="mt-2 flex flex-col gap-1 text-sm">
            {events.length === 0 && (
              <li className={muted}>
                No hay actividad registrada (el endpoint aun no esta implementado)
              </li>
            )}
            {events.map((event, at) => {
              const { label, known } = deviceAuditLabel(event.eventType);
              return (
                <li key={at} className="flex flex-wrap gap-3">
                  <span className={known ? "font-medium" : "text-slate-400"}>{label}</span>
                  {event.ipAddress && <span className="font-mono text-xs">{event.ipAddress}</span>}
                  <span className={`ml-auto text-xs ${muted}`}>
                    {ageText(event.createdAt, now)}
                  </span>
                </li>
              );
            })}
          </ul>
        )}
      </section>
    </div>
  );
}
