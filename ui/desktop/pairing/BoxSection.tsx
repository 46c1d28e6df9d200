import { useEffect, useRef, useState } from "react";
import { getApiBase, getLanBase, getMeshBase } from "../../shell/client";
import {
  V3Button,
  V3Card,
  V3ConfirmCard,
  V3Notice,
  V3Row,
  V3StackRow,
  type V3Confirmation,
} from "../../shell/v3kit";
import { pingBox, readBoxVersion } from "./boxApi";
import { pairWithCode, unlinkBox } from "./link";

const PING_EVERY_MS = 10_000;
const RELOAD_AFTER_MS = 1500;

/** The LAN base as people read it: no scheme, no port. */
function bareHost(base: string): string {
  try {
    return new URL(base).hostname;
  } catch {
    return base;
  }
}

function routeText(root: string, mesh: string, lan: string): string {
  if (lan && root.startsWith(lan)) return "Por tu red de casa";
  if (mesh && root.startsWith(mesh)) return "Por la conexión privada";
  return "Por el servidor de desarrollo";
}

/** The v3 settings' "Tu caja": how this computer reaches the box, pairing another, unlinking. */
export function BoxSection({ reload = () => window.location.reload() }: { reload?: () => void }) {
  const [ms, setMs] = useState<number | null | undefined>(undefined);
  const [version, setVersion] = useState<string | null>(null);
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [notice, setNotice] = useState<{ ok: boolean; t: string } | null>(null);
  const [confirm, setConfirm] = useState<V3Confirmation | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    const ping = () => {
      if (document.visibilityState !== "visible") return;
      void pingBox().then((answer) => mounted.current && setMs(answer));
    };
    ping();
    const timer = setInterval(ping, PING_EVERY_MS);
    void readBoxVersion().then((answer) => mounted.current && setVersion(answer));
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, []);

  const root = getApiBase();
  const mesh = getMeshBase();
  const lan = getLanBase();
  const onLan = lan !== "" && root.startsWith(lan);

  const vincular = async () => {
    if (running || code.trim().length < 10) return;
    setRunning(true);
    setNotice(null);
    try {
      const result = await pairWithCode(code.trim());
      if (!mounted.current) return;
      setNotice({ ok: true, t: result.note });
      setCode("");
      if (result.direct) setTimeout(reload, RELOAD_AFTER_MS);
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : "";
      if (mounted.current) setNotice({ ok: false, t: message || "No pude vincularla" });
    } finally {
      if (mounted.current) setRunning(false);
    }
  };

  const desvincular = () =>
    setConfirm({
      t: "¿Desvincular esta computadora?",
      d: "Esta computadora deja de ver tu caja: se apaga la conexión privada y se olvida su dirección. Para volver necesitas un código de vinculación nuevo.",
      verbo: "Desvincular",
      go: async () => {
        await unlinkBox();
        reload();
      },
    });

  const online = typeof ms === "number";
  return (
    <>
      <V3Card h="Tu caja">
        <V3Row
          t="Tu caja"
          d={`${routeText(root, mesh, lan)}${online ? ` · ${ms} ms` : ms === null ? " · No contesta ahora" : ""}`}
          insignia={online ? { t: "En línea", tono: "ok" } : { t: "Sin conexión", tono: "mal" }}
        />
        {lan && (
          <V3Row
            t="En casa"
            d={
              onLan
                ? "Te encuentro directo por tu red de casa"
                : "También te encuentro directo por tu red de casa, cuando estás en ella"
            }
          >
            <span className="cf-mono">{bareHost(lan)}</span>
          </V3Row>
        )}
        {version && (
          <V3Row t="Versión de la caja">
            <span className="cf-mono">{version}</span>
          </V3Row>
        )}
        {(mesh || lan) && (
          <V3Row
            t="Desvincular esta computadora"
            d="Para volver tendrás que usar otro código de vinculación"
          >
            <V3Button t="Desvincular" tipo="danger" onClick={desvincular} />
          </V3Row>
        )}
      </V3Card>
      <V3Card h="Otra caja">
        <V3StackRow>
          <label className="cf-field">
            <span className="cf-row-t">Código de vinculación</span>
            <span className="cf-row-d">Empieza con VLM1</span>
            <input
              className="cf-input cf-mono"
              placeholder="VLM1-XXXX-XXXX"
              autoComplete="off"
              spellCheck={false}
              value={code}
              onChange={(event) => setCode(event.target.value.toUpperCase())}
            />
          </label>
          <V3Button
            t={running ? "Revisando el código…" : "Vincular"}
            tipo="primary"
            disabled={running || code.trim().length < 10}
            onClick={() => void vincular()}
          />
          {notice && <V3Notice t={notice.t} tono={notice.ok ? "ok" : "mal"} />}
        </V3StackRow>
      </V3Card>
      <V3ConfirmCard p={confirm} onCerrar={() => setConfirm(null)} />
    </>
  );
}
