import { Ban, Laptop, LogOut, Monitor, Smartphone, Tablet, Unlock, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { refreshTokenHash } from "../../shell/client";
import { Button, Card, mutedClass } from "../../shell/kit";
import { createSecurityApi, type SecurityApi } from "../api";
import {
  deviceDisplayName,
  otherSessionsCount,
  parseUserAgent,
  relativeSeen,
  type AccessDevice,
  type AccessSession,
  type DeviceType,
} from "../security";
import type { ClassicPanelProps } from "../types";
import { ActivityLogPanel, AnomaliesPanel } from "./SecurityLogs";
import { TwoFactorPanel } from "./TwoFactorPanel";
import { confirmText } from "../../shell/asks";

const defaultApi = createSecurityApi();

const FACTS = [
  ["Cifrado", "AES-256"],
  ["Auth", "JWT + bcrypt"],
  ["Túnel", "Cloudflare"],
  ["Auditoría", "Hash chain"],
] as const;

const ICONS: Record<DeviceType, typeof Laptop> = {
  desktop: Laptop,
  mobile: Smartphone,
  tablet: Tablet,
  browser: Monitor,
  unknown: Monitor,
};

interface Loaded {
  devices: AccessDevice[];
  legacy: AccessSession[];
}

/** The classic security panel: devices and sessions with access, 2FA, anomalies and the log. */
export function SecuritySessionsPanel({
  dark,
  api = defaultApi,
}: ClassicPanelProps & { api?: SecurityApi }) {
  const [loaded, setLoaded] = useState<Loaded>({ devices: [], legacy: [] });
  const hash = useRef<string | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    hash.current = await refreshTokenHash();
    const [devices, sessions] = await Promise.all([
      api.devices(hash.current),
      api.sessions(hash.current),
    ]);
    if (!alive.current) return;
    setLoaded({
      devices: devices.ok ? devices.value : [],
      legacy: sessions.ok ? sessions.value.filter((s) => s.deviceId === "") : [],
    });
  }, [api]);
  useEffect(() => {
    void load();
  }, [load]);

  const change = (id: string, patch: Partial<AccessDevice> | null) =>
    setLoaded((now) => ({
      ...now,
      devices:
        patch === null
          ? now.devices.filter((d) => d.id !== id)
          : now.devices.map((d) => (d.id === id ? { ...d, ...patch } : d)),
    }));

  const block = async (device: AccessDevice) => {
    const name = deviceDisplayName(device);
    const question = `¿Bloquear "${name}"? Perderá el acceso de inmediato y no podrá iniciar sesión hasta que lo desbloquees.`;
    if (!(await confirmText(question, "Bloquear"))) return;
    const result = await api.blockDevice(device.id);
    if (result.ok) {
      change(device.id, {
        isBlocked: true,
        blockedAt: new Date().toISOString(),
        hasSession: false,
      });
    } else await load();
  };
  const unblock = async (device: AccessDevice) => {
    const result = await api.unblockDevice(device.id);
    if (result.ok) change(device.id, { isBlocked: false, blockedAt: null });
    else await load();
  };
  const remove = async (device: AccessDevice) => {
    const name = deviceDisplayName(device);
    const question = `¿Cerrar la sesión de "${name}" y quitarlo de la lista? Si vuelve a iniciar sesión, reaparecerá.`;
    if (!(await confirmText(question, "Quitar"))) return;
    const result = await api.removeDevice(device.id);
    if (result.ok) change(device.id, null);
    else await load();
  };
  const closeLegacy = async (session: AccessSession) => {
    await api.closeSession(session.id);
    await load();
  };
  const closeOthers = async () => {
    const question =
      "¿Cerrar todas las demás sesiones? Tendrás que volver a iniciar sesión en otros dispositivos.";
    if (!(await confirmText(question, "Cerrar sesiones"))) return;
    await api.closeOtherSessions(hash.current);
    await load();
  };

  const others = otherSessionsCount(loaded.devices, loaded.legacy);
  return (
    <div className="flex flex-col gap-5">
      <div>
        <h2 className="text-xl font-bold">Seguridad y Sesiones</h2>
        <p className={`text-sm ${mutedClass(dark)}`}>
          Sesiones activas, registro de actividad, anomalías y autenticación de dos factores.
        </p>
      </div>
      <Card dark={dark}>
        <dl className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          {FACTS.map(([term, value]) => (
            <div key={term}>
              <dt className={`text-xs ${mutedClass(dark)}`}>{term}</dt>
              <dd className="font-semibold">{value}</dd>
            </div>
          ))}
        </dl>
      </Card>

      <Card
        dark={dark}
        title={`Dispositivos con acceso (${loaded.devices.length})`}
        aside={
          others > 0 && (
            <Button kind="danger" onClick={() => void closeOthers()}>
              <LogOut className="h-4 w-4" aria-hidden />
              {`Cerrar las otras ${others} ${others === 1 ? "sesion" : "sesiones"}`}
            </Button>
          )
        }
      >
        <DeviceAccessList
          dark={dark}
          devices={loaded.devices}
          onBlock={block}
          onUnblock={unblock}
          onRemove={remove}
        />
        {loaded.legacy.length > 0 && (
          <div className="mt-4">
            <h4 className="mb-2 text-sm font-semibold">
              Sesiones antiguas sin dispositivo ({loaded.legacy.length})
            </h4>
            <ul className="flex flex-col gap-2 text-sm">
              {loaded.legacy.map((session) => {
                const read = parseUserAgent(session.deviceInfo);
                return (
                  <li key={session.id} className="flex items-center gap-3">
                    <div className="min-w-0 flex-1">
                      <p className="font-medium">
                        {read.browser} · {read.os}
                      </p>
                      <p className={`text-xs ${mutedClass(dark)}`}>
                        Inicio {relativeSeen(session.createdAt)} · expira sola en ≤30 días
                      </p>
                    </div>
                    {!session.isCurrent && (
                      <button
                        type="button"
                        aria-label="Cerrar esta sesión"
                        title="Cerrar esta sesión"
                        onClick={() => void closeLegacy(session)}
                        className="rounded-md p-1.5 text-vel-danger hover:bg-red-500/10"
                      >
                        <X className="h-4 w-4" aria-hidden />
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
          </div>
        )}
      </Card>

      <TwoFactorPanel dark={dark} api={api} />
      <AnomaliesPanel dark={dark} api={api} />
      <ActivityLogPanel dark={dark} api={api} />

      <Card dark={dark} title="Zero Trust Architecture">
        <p className={`text-sm ${mutedClass(dark)}`}>
          Cada dispositivo se autentica de forma independiente. Los tokens son revocables,
          expirables y no se comparten entre sesiones. El tráfico viaja cifrado de extremo a
          extremo.
        </p>
      </Card>
    </div>
  );
}

function seenLine(device: AccessDevice): string {
  if (device.isBlocked) return `Bloqueado ${relativeSeen(device.blockedAt)}`;
  if (device.hasSession) return `Activo ${relativeSeen(device.lastSeenAt)}`;
  return `Sin sesión · visto ${relativeSeen(device.lastSeenAt)}`;
}

/** Every device that holds or held access, with blocking, unblocking and removal. */
export function DeviceAccessList({
  dark,
  devices,
  onBlock,
  onUnblock,
  onRemove,
}: {
  dark: boolean;
  devices: AccessDevice[];
  onBlock(device: AccessDevice): Promise<void>;
  onUnblock(device: AccessDevice): Promise<void>;
  onRemove(device: AccessDevice): Promise<void>;
}) {
  if (devices.length === 0) {
    return (
      <div className={`text-sm ${mutedClass(dark)}`}>
        <p className="font-medium">No hay dispositivos registrados</p>
        <p>Inicia sesión desde otro dispositivo para verlo aquí.</p>
      </div>
    );
  }
  return (
    <ul className="flex flex-col gap-2">
      {devices.map((device) => {
        const Icon = ICONS[device.deviceType];
        const name = deviceDisplayName(device);
        return (
          <li
            key={device.id}
            aria-label={name}
            className={`flex items-center gap-3 rounded-xl border p-3 ${dark ? "border-white/10" : "border-slate-200"}`}
          >
            <Icon className="h-5 w-5 shrink-0 opacity-70" aria-hidden />
            <div className="min-w-0 flex-1">
              <p className="flex flex-wrap items-center gap-1.5 font-medium">
                {name}
                {device.isCurrent && (
                  <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-[11px] text-vel-success">
                    Este dispositivo
                  </span>
                )}
                {device.isBlocked && (
                  <span className="rounded-full bg-red-500/15 px-2 py-0.5 text-[11px] text-vel-danger">
                    Bloqueado
                  </span>
                )}
              </p>
              <p className={`text-xs ${mutedClass(dark)}`}>{seenLine(device)}</p>
            </div>
            {!device.isCurrent && (
              <div className="flex gap-1">
                {device.isBlocked ? (
                  <IconButton
                    label="Desbloquear dispositivo"
                    onClick={() => void onUnblock(device)}
                    icon={Unlock}
                  />
                ) : (
                  <IconButton
                    label="Bloquear dispositivo (reversible)"
                    onClick={() => void onBlock(device)}
                    icon={Ban}
                  />
                )}
                <IconButton
                  label="Cerrar sesión y quitar el dispositivo"
                  onClick={() => void onRemove(device)}
                  icon={X}
                  danger
                />
              </div>
            )}
          </li>
        );
      })}
    </ul>
  );
}

function IconButton({
  label,
  onClick,
  icon: Icon,
  danger = false,
}: {
  label: string;
  onClick(): void;
  icon: typeof Laptop;
  danger?: boolean;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={`rounded-md p-1.5 ${danger ? "text-vel-danger hover:bg-red-500/10" : "hover:bg-black/5 dark:hover:bg-white/10"}`}
    >
      <Icon className="h-4 w-4" aria-hidden />
    </button>
  );
}
