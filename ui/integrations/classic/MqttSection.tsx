// The classic section "Domótica": the MQTT broker's settings. The password is write-only: the
// field starts empty, and an empty field leaves the stored password as it is.
import { useEffect, useState } from "react";
import { ReadFailure, useBoxQuery, useBusyAction } from "../../shell/kit";
import { classicCall, mqttBody, readMqtt } from "../api";
import { portNumber } from "../rules";
import { Card, Notice, SectionHead, fieldClass, primaryButton } from "./parts";

export function MqttSection() {
  const [broker, setBroker] = useState("");
  const [port, setPort] = useState("1883");
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [connected, setConnected] = useState(false);
  // What the save came to is told in `result`, a success as much as a refusal.
  const saving = useBusyAction();
  const { busy } = saving;
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);

  // The form starts from what the box keeps; a failed read leaves it empty.
  const settings = useBoxQuery({
    key: ["integrations", "mqtt"],
    read: async () => {
      const reply = await classicCall("integrations/mqtt");
      if (!reply.ok) throw new ReadFailure("");
      return readMqtt(reply.body);
    },
  }).data;
  useEffect(() => {
    if (!settings) return;
    setBroker(settings.broker);
    if (settings.port !== null) setPort(String(settings.port));
    setUsername(settings.username);
    setConnected(settings.connected);
  }, [settings]);

  const portValue = portNumber(port);
  const save = () => {
    if (portValue === null) {
      setResult({ ok: false, text: "El puerto debe ser un número entre 1 y 65535" });
      return;
    }
    void saving.run(async () => {
      setResult(null);
      const reply = await classicCall("integrations/mqtt", {
        method: "PUT",
        body: mqttBody({ broker, port: portValue, username, password }),
      });
      if (reply.ok) {
        setPassword("");
        setConnected(true);
        setResult({ ok: true, text: "Configuración MQTT guardada" });
      } else {
        setResult({ ok: false, text: reply.detail ?? "Error al guardar" });
      }
    });
  };

  return (
    <div className="flex flex-col gap-5">
      <SectionHead
        title="Domótica"
        text="Conecta tu sistema de domótica vía MQTT para que la IA controle tu entorno físico"
      />
      <Card>
        <div className="mb-3 flex items-center gap-2">
          <span
            aria-hidden
            className={`h-2.5 w-2.5 rounded-full ${connected ? "bg-emerald-500" : "bg-slate-400"}`}
          />
          <span className="text-sm">{connected ? "Conectado" : "Sin conectar"}</span>
        </div>
        <div className="grid gap-3 sm:grid-cols-2">
          <label className="flex flex-col gap-1 text-sm">
            Dirección del Broker
            <input
              className={fieldClass}
              value={broker}
              onChange={(e) => setBroker(e.target.value)}
            />
            <span className="text-xs opacity-70">IP o hostname del broker MQTT</span>
          </label>
          <label className="flex flex-col gap-1 text-sm">
            Puerto
            <input
              className={fieldClass}
              inputMode="numeric"
              value={port}
              onChange={(e) => setPort(e.target.value)}
            />
            <span className="text-xs opacity-70">Puerto TCP del broker (por defecto 1883)</span>
          </label>
          <label className="flex flex-col gap-1 text-sm">
            Usuario (opcional)
            <input
              className={fieldClass}
              autoComplete="off"
              value={username}
              onChange={(e) => setUsername(e.target.value)}
            />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            Contraseña (opcional)
            <input
              className={fieldClass}
              type="password"
              autoComplete="new-password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </label>
        </div>
        {result && (
          <div className="mt-3">
            <Notice tone={result.ok ? "ok" : "bad"} text={result.text} />
          </div>
        )}
        <button
          type="button"
          className={`${primaryButton} mt-3`}
          disabled={busy || broker.trim() === ""}
          onClick={save}
        >
          Guardar y conectar
        </button>
      </Card>
      <Card>
        <h3 className="mb-2 font-semibold">Qué puedes hacer</h3>
        <ul className="grid grid-cols-2 gap-2 text-sm">
          <li>Luces</li>
          <li>Clima</li>
          <li>Seguridad</li>
          <li>Sensores</li>
        </ul>
      </Card>
      <Card>
        <h3 className="font-semibold">Compatible con Home Assistant</h3>
      </Card>
    </div>
  );
}
