import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useBusyAction } from "../../shell/kit";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Mono,
  V3Row,
  V3StackRow,
  v3DateLabel,
} from "../../shell/v3kit";
import { qrImageSource } from "../api";
import { alertWording, currentAlert } from "../security";
import type { V3SectionProps } from "../types";
import { useV3Read } from "./useV3Read";
import {
  anomaliesRead,
  countsRead,
  spacelessCode,
  twoFactorRead,
  v3Security,
  type V3Setup,
} from "./v3Reads";

const CODE_FIELD = [
  { k: "code", t: "Código de tu app", ancho: 160, autocompletar: "one-time-code" },
];

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The v3 security: two-step verification, the rate limiter's alert, and what holds access. */
export function V3SecuritySection({ avisa, pide }: V3SectionProps) {
  return (
    <>
      <TwoStepCard avisa={avisa} pide={pide} />
      <AlertCard avisa={avisa} />
      <AccessCard />
    </>
  );
}

function TwoStepCard({ avisa, pide }: Pick<V3SectionProps, "avisa" | "pide">) {
  const [status, retry] = useV3Read(twoFactorRead);
  // The set-up answer and the codes shown once live here only, and go when the set-up ends.
  const [setup, setSetup] = useState<V3Setup | null>(null);
  const [code, setCode] = useState("");
  const [shownCodes, setShownCodes] = useState<string[] | null>(null);
  // Its failures are told as notices, so the helper keeps none.
  const action = useBusyAction();
  const { busy } = action;
  const codeField = useRef<HTMLInputElement>(null);
  // «Activar» goes away with its row; the set-up's one field is where the user carries on.
  const setupShown = setup !== null;
  useEffect(() => {
    if (setupShown) codeField.current?.focus();
  }, [setupShown]);

  const start = () =>
    action.run(async () => {
      try {
        setSetup(await v3Security.setUp());
        setShownCodes(null);
      } catch (error) {
        avisa(error instanceof Error ? error.message : "No se pudo", "mal");
      }
    });

  const typed = spacelessCode(code);
  const activate = () => {
    if (!setup || typed.length < 6 || busy) return;
    void action.run(async () => {
      setCode("");
      try {
        await v3Security.verify(typed);
        setShownCodes(setup.backupCodes);
        setSetup(null);
        avisa("Verificación en dos pasos activada");
        retry();
      } catch {
        avisa(
          "Ese código no coincide; revisa la hora de tu celular y prueba con el siguiente",
          "mal",
        );
      }
    });
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    activate();
  };

  const disable = () =>
    pide({
      t: "¿Desactivar la verificación en dos pasos?",
      d: "Al entrar solo te pediré tu clave, y tus códigos de respaldo dejan de servir. Quien sepa tu clave podrá entrar. Escribe el código que ahora muestra tu app de verificación.",
      verbo: "Desactivar",
      campos: CODE_FIELD,
      go: async (values) => {
        await v3Security.disable(spacelessCode(values.code ?? ""));
        setShownCodes(null);
        avisa("Desactivé la verificación en dos pasos");
        retry();
      },
    });
  const newCodes = () =>
    pide({
      t: "¿Generar códigos de respaldo nuevos?",
      d: "Los que tienes ahora dejan de servir. Escribe el código que ahora muestra tu app de verificación.",
      verbo: "Generar",
      campos: CODE_FIELD,
      go: async (values) => {
        const codes = await v3Security.regenerate(spacelessCode(values.code ?? ""));
        setShownCodes(codes);
      },
    });

  return (
    <V3Card h="Verificación en dos pasos">
      {status.type === "loading" && <V3Loading />}
      {status.type === "failed" && <V3ErrorRow t="No pude revisarla" onReintentar={retry} />}
      {status.type === "ready" && status.value && (
        <>
          <V3Row
            t="Activada"
            d="Te pido el código de tu app de autenticación al entrar"
            insignia={{ t: "Activa", tono: "ok" }}
          >
            <V3Button t="Desactivar" onClick={disable} />
          </V3Row>
          <V3Row
            t="Códigos de respaldo"
            d="Si pierdes tu celular, entras con uno de ellos. Cada uno sirve una vez."
          >
            <V3Button t="Generar nuevos" onClick={newCodes} />
          </V3Row>
        </>
      )}
      {status.type === "ready" && !status.value && !setup && (
        <V3Row
          t="Desactivada"
          d="Protege tu cuenta con un código de 6 dígitos al entrar"
          insignia={{ t: "Apagada" }}
        >
          <V3Button t="Activar" tipo="primary" disabled={busy} onClick={() => void start()} />
        </V3Row>
      )}
      {setup && (
        <V3StackRow>
          <p className="font-semibold">Escanea este código con tu app de verificación</p>
          <p className="text-sm" style={{ color: "var(--tx2)" }}>
            Google Authenticator, Microsoft Authenticator o la que uses. Si no puedes escanear,
            escribe la clave a mano.
          </p>
          <img
            src={qrImageSource(setup.qr)}
            alt="Código para tu app de verificación"
            width={148}
            height={148}
            className="rounded-lg bg-white p-1.5"
          />
          <V3Mono v={setup.secret} />
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-semibold">Código de 6 dígitos</span>
            <span style={{ color: "var(--tx2)" }}>El que muestra tu app ahora</span>
            <input
              className="cf-input cf-mono"
              style={{ maxWidth: 180 }}
              ref={codeField}
              autoComplete="one-time-code"
              inputMode="numeric"
              value={code}
              onChange={(e) => setCode(e.target.value)}
              onKeyDown={onKey}
            />
          </label>
          <div className="flex gap-2">
            <V3Button
              t="Activar"
              tipo="primary"
              disabled={typed.length < 6 || busy}
              onClick={activate}
            />
            <V3Button
              t="Cancelar"
              onClick={() => {
                setSetup(null);
                setCode("");
              }}
            />
          </div>
        </V3StackRow>
      )}
      {shownCodes && (
        <V3StackRow>
          <ul className="grid grid-cols-2 gap-1">
            {shownCodes.map((backup) => (
              <li key={backup}>
                <V3Mono v={backup} />
              </li>
            ))}
          </ul>
          <p className="text-sm" style={{ color: "var(--tx2)" }}>
            Guárdalos en un lugar seguro: no te los vuelvo a mostrar.
          </p>
        </V3StackRow>
      )}
    </V3Card>
  );
}

function AlertCard({ avisa }: Pick<V3SectionProps, "avisa">) {
  const [entries, retry] = useV3Read(anomaliesRead);
  const letThrough = async (identifier: string) => {
    try {
      await v3Security.letThrough(identifier);
      avisa("Listo: lo dejo pasar 24 horas");
      retry();
    } catch (error) {
      avisa(error instanceof Error ? error.message : "No se pudo", "mal");
    }
  };
  const alert = entries.type === "ready" ? currentAlert(entries.value) : null;
  const wording = alert && alertWording(alert, (time) => v3DateLabel(time));
  return (
    <V3Card h="Algo raro">
      {entries.type === "loading" && <V3Loading />}
      {entries.type === "failed" && <V3Row t="Solo el administrador ve las alertas" />}
      {entries.type === "ready" && alert && wording && (
        <V3Row t={wording.title} d={wording.detail} insignia={{ t: "Revisar", tono: "atento" }}>
          <V3Button t="Fui yo" onClick={() => void letThrough(alert.identifier)} />
        </V3Row>
      )}
      {entries.type === "ready" && !alert && (
        <V3Row
          t="Todo en orden"
          d="No vi nada fuera de lo normal"
          insignia={{ t: "Sin alertas", tono: "ok" }}
        />
      )}
    </V3Card>
  );
}

function AccessCard() {
  const [counts, retry] = useV3Read(countsRead);
  return (
    <V3Card h="Dispositivos y sesiones">
      {counts.type === "loading" && <V3Loading />}
      {counts.type === "failed" && <V3ErrorRow t="Dispositivos y sesiones" onReintentar={retry} />}
      {counts.type === "ready" && (
        <V3Row
          t={`${plural(counts.value.devices, "dispositivo", "dispositivos")} · ${plural(counts.value.sessions, "sesión abierta", "sesiones abiertas")}`}
          d="Su lista, con cerrar sesión y quitar, llega con la sección Dispositivos"
        />
      )}
    </V3Card>
  );
}
