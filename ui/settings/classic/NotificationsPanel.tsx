import { useEffect, useRef, useState } from "react";
import { isDesktopHost } from "../../platform";
import {
  Button,
  Card,
  ErrorText,
  mutedClass,
  ReadFailure,
  useBoxQuery,
  useMomentFlag,
} from "../../shell/kit";
import { readLocalSwitch, writeLocalSwitch, type LocalSwitch } from "../localSwitches";
import {
  NOTIFICATION_CATEGORIES,
  getNotificationSettings,
  getPresence,
  putNotificationSetting,
  putPresence,
  type NotificationKey,
  type NotificationSettings,
  type Presence,
} from "../notificationsApi";
import type { ClassicPanelProps } from "../types";

const SAVED_MS = 2000;
const ALL_ON: NotificationSettings = { alarm: true, briefing: true, proactive: true, iot: true };

type Permission = NotificationPermission | "unsupported";

function browserPermission(): Permission {
  // Inside the program the host shows the notifications itself.
  if (isDesktopHost()) return "granted";
  return typeof Notification === "undefined" ? "unsupported" : Notification.permission;
}

function Toggle({
  label,
  hint,
  on,
  onChange,
  dark,
}: {
  label: string;
  hint: string;
  on: boolean;
  onChange(on: boolean): void;
  dark: boolean;
}) {
  return (
    <label className="flex items-center justify-between gap-3 py-2">
      <span>
        <span className="block font-medium">{label}</span>
        <span className={`block text-sm ${mutedClass(dark)}`}>{hint}</span>
      </span>
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={on}
        onChange={(e) => onChange(e.target.checked)}
      />
    </label>
  );
}

function valueOf<T>(answer: { ok: true; value: T } | { ok: false }): T {
  if (!answer.ok) throw new ReadFailure("");
  return answer.value;
}

/** What the assistant notifies, in the classic settings, and how. */
export function NotificationsPanel({ dark }: ClassicPanelProps) {
  const [categories, setCategories] = useState<NotificationSettings>(ALL_ON);
  const [categoryError, setCategoryError] = useState<string | null>(null);
  const [presence, setPresence] = useState<Presence>({ autoVoice: true, graceMinutes: 5 });
  const [presenceSaved, setPresenceSaved] = useMomentFlag(SAVED_MS);
  const [presenceError, setPresenceError] = useState<string | null>(null);
  const [permission, setPermission] = useState<Permission>(browserPermission);
  const [local, setLocal] = useState(() => ({
    notif_sound: readLocalSwitch("notif_sound"),
    notif_voice: readLocalSwitch("notif_voice"),
  }));

  // A read that comes back after the user changed something must not undo the change.
  const touched = useRef({ categories: false, presence: false });

  const categoriesRead = useBoxQuery({
    key: ["settings", "notifications"],
    read: () => getNotificationSettings().then(valueOf),
  }).data;
  const presenceRead = useBoxQuery({
    key: ["settings", "presence"],
    read: () => getPresence().then(valueOf),
  }).data;
  useEffect(() => {
    if (categoriesRead && !touched.current.categories) setCategories(categoriesRead);
  }, [categoriesRead]);
  useEffect(() => {
    if (presenceRead && !touched.current.presence) setPresence(presenceRead);
  }, [presenceRead]);

  const switchCategory = async (key: NotificationKey, on: boolean) => {
    setCategoryError(null);
    touched.current.categories = true;
    setCategories((now) => ({ ...now, [key]: on }));
    const answer = await putNotificationSetting(key, on);
    if (!answer.ok) {
      setCategories((now) => ({ ...now, [key]: !on }));
      setCategoryError("No se pudo guardar. Intenta de nuevo.");
    }
  };
  const savePresence = async (next: Presence) => {
    setPresenceError(null);
    const answer = await putPresence(next);
    if (answer.ok) {
      setPresenceSaved(true);
      return;
    }
    setPresenceError(
      answer.text ?? (answer.status > 0 ? `Error ${answer.status}` : "Error al guardar"),
    );
  };
  const switchLocal = (key: LocalSwitch & keyof typeof local, on: boolean) => {
    writeLocalSwitch(key, on);
    setLocal((now) => ({ ...now, [key]: on }));
  };
  const ask = async () => {
    if (typeof Notification === "undefined") return;
    setPermission(await Notification.requestPermission());
  };

  return (
    <div className="space-y-4">
      <header>
        <h2 className="text-lg font-semibold">Notificaciones</h2>
        <p className={mutedClass(dark)}>
          Qué recibes, navegador, sonido y presencia. El briefing diario tiene su propio tab.
        </p>
      </header>
      <Card dark={dark} title="Categorías">
        <p className={`text-sm ${mutedClass(dark)}`}>Qué tipos de notificación quieres recibir</p>
        {NOTIFICATION_CATEGORIES.map((category) => (
          <Toggle
            key={category.key}
            label={category.label}
            hint={category.hint}
            on={categories[category.key]}
            dark={dark}
            onChange={(on) => void switchCategory(category.key, on)}
          />
        ))}
        <ErrorText>{categoryError}</ErrorText>
      </Card>
      <Card dark={dark} title="Telegram">
        <p className="text-sm">
          Configura tu bot y vincula tu cuenta en <strong>Integraciones → Telegram</strong>
        </p>
      </Card>
      <Card dark={dark} title="Notificaciones del navegador">
        <p className={`text-sm ${mutedClass(dark)}`}>Alertas cuando la pestaña no está enfocada</p>
        {permission === "granted" && <p className="mt-2 font-medium">Permitido</p>}
        {permission === "denied" && (
          <>
            <p className="mt-2 font-medium">Bloqueado</p>
            <p className={`text-sm ${mutedClass(dark)}`}>
              Las notificaciones están bloqueadas. Puedes cambiar esto en la configuración de tu
              navegador.
            </p>
          </>
        )}
        {permission === "default" && (
          <Button className="mt-2" onClick={() => void ask()}>
            Permitir
          </Button>
        )}
      </Card>
      <Card
        dark={dark}
        title="Presencia"
        aside={
          presenceSaved ? <span className="text-sm text-vel-success">Guardado</span> : undefined
        }
      >
        <p className={`text-sm ${mutedClass(dark)}`}>Cómo el asistente sabe que estás cerca</p>
        <Toggle
          label="Voz automática al estar presente"
          hint="Habla por voz cuando estás usando la app"
          on={presence.autoVoice}
          dark={dark}
          onChange={(on) => {
            touched.current.presence = true;
            const next = { ...presence, autoVoice: on };
            setPresence(next);
            void savePresence(next);
          }}
        />
        <label className="block py-2">
          <span className="block font-medium">{`Marcar como ausente tras ${presence.graceMinutes} min`}</span>
          <input
            type="range"
            min={1}
            max={30}
            aria-label="Marcar como ausente tras"
            value={presence.graceMinutes}
            className="w-full"
            onChange={(event) => {
              touched.current.presence = true;
              setPresence({ ...presence, graceMinutes: Number(event.target.value) });
            }}
            onPointerUp={() => void savePresence(presence)}
            onKeyUp={() => void savePresence(presence)}
          />
        </label>
        <ErrorText>{presenceError}</ErrorText>
      </Card>
      <Card dark={dark} title="Audio">
        <p className={`text-sm ${mutedClass(dark)}`}>Sonidos y voz proactiva</p>
        <Toggle
          label="Sonido de notificación"
          hint="Tono al recibir alertas"
          on={local.notif_sound}
          dark={dark}
          onChange={(on) => switchLocal("notif_sound", on)}
        />
        <Toggle
          label="Voz proactiva"
          hint="El asistente habla las notificaciones"
          on={local.notif_voice}
          dark={dark}
          onChange={(on) => switchLocal("notif_voice", on)}
        />
      </Card>
    </div>
  );
}
