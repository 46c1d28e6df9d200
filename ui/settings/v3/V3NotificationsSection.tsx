import { useEffect, useState } from "react";
import {
  V3Badge,
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Row,
  V3Switch,
} from "../../shell/v3kit";
import {
  getNotificationSettings,
  getPresence,
  getTelegramLinked,
  putNotificationSetting,
  putPresence,
  type NotificationKey,
  type NotificationSettings,
  type Presence,
} from "../notificationsApi";
import type { V3SectionProps } from "../types";

type Read<T> = { type: "loading" } | { type: "failed" } | { type: "ready"; value: T };

/** What the assistant tells and how, in the v3 settings; each switch saves its own field. */
export function V3NotificationsSection({ agente, avisa, onTab }: V3SectionProps) {
  const [categories, setCategories] = useState<Read<NotificationSettings>>({ type: "loading" });
  const [presence, setPresence] = useState<Presence | null>(null);
  const [telegram, setTelegram] = useState<Read<boolean>>({ type: "loading" });
  const [grace, setGrace] = useState(5);

  const readCategories = () => {
    setCategories({ type: "loading" });
    void getNotificationSettings().then((answer) =>
      setCategories(answer.ok ? { type: "ready", value: answer.value } : { type: "failed" }),
    );
  };
  useEffect(() => {
    readCategories();
    void getPresence().then((answer) => {
      if (!answer.ok) return;
      setPresence(answer.value);
      setGrace(answer.value.graceMinutes);
    });
    void getTelegramLinked().then((answer) =>
      setTelegram(answer.ok ? { type: "ready", value: answer.value } : { type: "failed" }),
    );
  }, []);

  const switchCategory = async (key: NotificationKey) => {
    if (categories.type !== "ready") return;
    const before = categories.value;
    setCategories({ type: "ready", value: { ...before, [key]: !before[key] } });
    const answer = await putNotificationSetting(key, !before[key]);
    if (answer.ok) {
      setCategories({ type: "ready", value: answer.value });
      return;
    }
    setCategories((now) =>
      now.type === "ready" ? { type: "ready", value: { ...now.value, [key]: before[key] } } : now,
    );
    avisa("No pude guardarlo", "mal");
  };
  const savePresence = async (changes: Partial<Presence>) => {
    if (!presence) return;
    const before = presence;
    setPresence({ ...presence, ...changes });
    const answer = await putPresence(changes);
    if (answer.ok) return;
    setPresence(before);
    setGrace(before.graceMinutes);
    avisa("No pude guardarlo", "mal");
  };
  const releaseGrace = () => {
    if (presence && grace !== presence.graceMinutes) void savePresence({ graceMinutes: grace });
  };

  const rows: [NotificationKey, string, string | undefined][] = [
    ["alarm", "Alarmas", undefined],
    ["briefing", "Resumen del día", undefined],
    ["proactive", `Mensajes de ${agente}`, "Cuando te escribo por mi cuenta"],
  ];
  return (
    <>
      <V3Card h="De qué te aviso">
        {categories.type === "loading" && <V3Loading />}
        {categories.type === "failed" && (
          <V3ErrorRow t="No pude leer tus avisos" onReintentar={readCategories} />
        )}
        {categories.type === "ready" &&
          rows.map(([key, t, d]) => (
            <V3Row key={key} t={t} d={d}>
              <V3Switch t={t} on={categories.value[key]} onClick={() => void switchCategory(key)} />
            </V3Row>
          ))}
      </V3Card>
      <V3Card h="Cuando te hablo">
        {presence ? (
          <>
            <V3Row t="Hablar solo si estás cerca" d="Si no te detecto, te lo dejo por escrito">
              <V3Switch
                t="Hablar solo si estás cerca"
                on={presence.autoVoice}
                onClick={() => void savePresence({ autoVoice: !presence.autoVoice })}
              />
            </V3Row>
            <V3Row
              t="Cuándo te doy por ausente"
              d="Sin moverte ni hablarme; desde ahí te lo dejo por escrito"
            >
              <input
                type="range"
                min={1}
                max={30}
                aria-label="Cuándo te doy por ausente"
                value={grace}
                onChange={(event) => setGrace(Number(event.target.value))}
                onPointerUp={releaseGrace}
                onKeyUp={releaseGrace}
              />
              <span>{`${grace} min`}</span>
            </V3Row>
          </>
        ) : (
          <V3Loading />
        )}
      </V3Card>
      <V3Card h="Telegram">
        {telegram.type === "loading" && <V3Loading />}
        {telegram.type === "failed" && <V3Row t="No pude revisarlo" />}
        {telegram.type === "ready" && (
          <V3Row
            t={
              telegram.value
                ? "Vinculado: los avisos por Telegram te llegan"
                : "Sin vincular: los avisos por Telegram no te llegan"
            }
          >
            <V3Badge
              t={telegram.value ? "Conectado" : "Sin conectar"}
              tono={telegram.value ? "ok" : undefined}
            />
            <V3Button
              t={telegram.value ? "Gestionar" : "Vincular"}
              onClick={() => onTab("integrations")}
            />
          </V3Row>
        )}
      </V3Card>
    </>
  );
}
