import { useEffect, useState } from "react";
import { appVersion, isDesktopHost } from "../../platform";
import { V3Badge, V3Button, V3Card, V3ErrorRow, V3Loading, V3Row } from "../../shell/v3kit";
import type { V3SectionProps } from "../types";
import { downtimeMinutes, scheduledAt, v3Megabytes, type UpdateStatus } from "../updates";
import { applyUpdate, postponeUpdate, readStatus, type UpdateCall } from "../updatesApi";

const callText = (call: Exclude<UpdateCall, { ok: true }>) =>
  call.text ?? (call.status > 0 ? `Error ${call.status}` : "No pude conectar con tu servidor.");

/** The line under the version: "La <v> está lista · <MB> MB · sin <name> unos <m> min". */
export function readyLine(status: UpdateStatus, agente: string): string {
  const update = status.available;
  if (!update) return "";
  const parts = [`La ${update.version} está lista`];
  if (update.sizeBytes) parts.push(`${v3Megabytes(update.sizeBytes)} MB`);
  parts.push(`sin ${agente} unos ${downtimeMinutes(update.downtimeS)} min`);
  return parts.join(" · ");
}

function useDesktopVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return;
    let live = true;
    appVersion().then(
      (found) => live && setVersion(typeof found === "string" && found !== "" ? found : null),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

/** The box's updates in the v3 settings, and this computer's own version. */
export function V3UpdatesSection({ agente, avisa }: V3SectionProps) {
  const [status, setStatus] = useState<UpdateStatus | null | "loading">("loading");
  const desktop = useDesktopVersion();

  const read = async () => {
    setStatus("loading");
    setStatus(await readStatus());
  };
  useEffect(() => {
    let live = true;
    void readStatus().then((found) => live && setStatus(found));
    return () => {
      live = false;
    };
  }, []);

  const act = async (call: Promise<UpdateCall>, done: string) => {
    const answer = await call;
    if (!answer.ok) {
      avisa(callText(answer), "mal");
      return;
    }
    avisa(done);
    setStatus(await readStatus());
  };

  const update = status !== "loading" && status ? status.available : null;
  const decided =
    status !== "loading" &&
    (status?.decision?.action === "scheduled" || status?.decision?.action === "apply_now");

  return (
    <>
      <V3Card h="Actualizaciones de la caja">
        {status === "loading" && <V3Loading />}
        {status === null && (
          <V3ErrorRow t="No pude revisar las actualizaciones" onReintentar={() => void read()} />
        )}
        {status !== "loading" && status !== null && (
          <>
            <V3Row
              t={`Tu caja está en la ${status.currentVersion ?? "—"}`}
              d={update ? readyLine(status, agente) : "Todo al día"}
            >
              <V3Badge t={update ? "Nueva" : "Al día"} />
            </V3Row>
            {update && update.highlights.length > 0 && (
              <div className="cf-row-d">
                <p>{`Novedades de la ${update.version}:`}</p>
                {update.highlights.map((item, i) => (
                  <p key={i}>{`• ${item}`}</p>
                ))}
              </div>
            )}
            {update && decided && (
              <V3Row
                t="Programada"
                d={
                  status.decision?.action === "scheduled" && scheduledAt(status.decision.applyAt)
                    ? `Para el ${scheduledAt(status.decision.applyAt)}`
                    : "Esta noche, mientras duermes"
                }
              />
            )}
            {update && !decided && (
              <V3Row t="¿Cuándo la instalo?">
                <V3Button
                  t="Recordar después"
                  tipo="text"
                  onClick={() => void act(postponeUpdate(), "Te lo recuerdo después")}
                />
                <V3Button
                  t="Esta noche · 2:00"
                  onClick={() => void act(applyUpdate("tonight"), "Listo: esta noche a las 2:00")}
                />
                <V3Button
                  t="Actualizar ahora"
                  tipo="primary"
                  onClick={() => void act(applyUpdate("now"), "Empecé a actualizar tu caja")}
                />
              </V3Row>
            )}
            {!update && status.maintenanceScheduled && (
              <V3Row t="Hay un mantenimiento programado" d="Lo decide el administrador" />
            )}
          </>
        )}
      </V3Card>
      <V3Card h="Esta computadora">
        <V3Row
          t="Velmora para escritorio"
          d={`${desktop ? `Esta app está en la ${desktop}. ` : ""}Se actualiza aparte y sin apagar la caja.`}
        />
      </V3Card>
    </>
  );
}
