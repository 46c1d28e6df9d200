import { useEffect } from "react";
import { appVersion, isDesktopHost } from "../../platform";
import {
  V3Badge,
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Progress,
  V3Row,
} from "../../shell/v3kit";
import { useBoxQuery } from "../../shell/kit";
import type { V3SectionProps } from "../types";
import {
  downtimeMinutes,
  phaseLine,
  progressShare,
  scheduledAt,
  v3Megabytes,
  type UpdateStatus,
  type UpdaterProgress,
} from "../updates";
import { applyUpdate, postponeUpdate, type UpdateCall } from "../updatesApi";
import { useUpdateFollower } from "../useUpdateFollower";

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
  const { data } = useBoxQuery<string | null>({
    key: ["desktop", "version"],
    // The program's own version, asked of the host; a host that cannot say it shows none.
    read: () =>
      appVersion().then(
        (found) => (typeof found === "string" && found !== "" ? found : null),
        () => null,
      ),
    enabled: isDesktopHost(),
  });
  return data ?? null;
}

/** A run under way, as the updater tells it (or the plain line while it says nothing). */
function UpdateProgress({ progress }: { progress: UpdaterProgress | null }) {
  const share = progressShare(progress);
  const available = progress?.iaAvailable === true;
  const versions =
    progress?.currentVersion && progress.targetVersion
      ? `${progress.currentVersion} → ${progress.targetVersion}`
      : null;
  return (
    <div aria-live="polite">
      <V3Row
        t={available ? "Preparando la actualización" : "Actualizando tu IA"}
        d={versions ? `${phaseLine(progress)} · ${versions}` : phaseLine(progress)}
      />
      <div className="cf-row stack">
        <V3Progress share={share} label="Avance de la actualización" className="w-full" />
        <p className="cf-row-d">
          {available ? "Tu IA sigue disponible mientras tanto" : "Tu IA vuelve en unos minutos"}
        </p>
      </div>
    </div>
  );
}

/** The box's updates in the v3 settings, and this computer's own version. */
export function V3UpdatesSection({ agente, avisa }: V3SectionProps) {
  // The same follower as the classic view: an update started here (or elsewhere) is followed on
  // the updater until it ends, instead of leaving the last status on screen.
  const [followed, follower] = useUpdateFollower();
  const desktop = useDesktopVersion();
  const status: UpdateStatus | null | "loading" =
    followed.view.type === "loading" ? "loading" : followed.status;

  useEffect(() => {
    if (!followed.banner) return;
    avisa(`Listo — ya estás en la versión ${followed.banner}.`);
    follower?.hideBanner();
  }, [followed.banner, follower, avisa]);

  const act = async (call: Promise<UpdateCall>, done: string, now = false) => {
    const answer = await call;
    if (!answer.ok) {
      // Started meanwhile by another view or person: follow that run.
      if (now && answer.status === 409) follower?.poll();
      else avisa(callText(answer), "mal");
      return;
    }
    avisa(done);
    if (now) follower?.poll();
    await follower?.refreshStatus();
  };

  const running = followed.view.type === "progress";
  const update = status !== "loading" && status ? status.available : null;
  const decision = status !== "loading" ? status?.decision?.action : undefined;
  const startingNow = decision === "apply_now";
  const decided = decision === "scheduled" || startingNow;
  // The box has taken "now" but its updater had not begun when the status was read: keep asking.
  useEffect(() => {
    if (startingNow && !followed.polling) follower?.poll();
  }, [startingNow, followed.polling, follower]);

  return (
    <>
      <V3Card h="Actualizaciones de la caja">
        {status === "loading" && <V3Loading />}
        {running && (
          <UpdateProgress
            progress={followed.view.type === "progress" ? followed.view.progress : null}
          />
        )}
        {!running && status === null && (
          <V3ErrorRow
            t="No pude revisar las actualizaciones"
            onReintentar={() => void follower?.refresh()}
          />
        )}
        {!running && status !== "loading" && status !== null && (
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
            {update && startingNow && <UpdateProgress progress={null} />}
            {update && decided && !startingNow && (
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
                  onClick={() => void act(applyUpdate("now"), "Empecé a actualizar tu caja", true)}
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
