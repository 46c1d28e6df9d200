// "Desde internet" in the v3 tab: whether the API answers outside the home network, changed only
// with the owner's password and, when she has it, her code.
import { useState } from "react";
import { useBusyAction } from "../../shell/kit";
import { V3Button, V3Card, V3Row, V3Switch } from "../../shell/v3kit";
import type { V3ConnectionTabProps } from "../v3/V3IntegrationsPage";
import type { Exposure, V3KeysApi } from "./keysApi";
import { V3SecretFields } from "./V3SecretFields";

export function V3Exposure({
  exposure,
  api,
  avisa,
  onChanged,
}: {
  exposure: Exposure | null;
  api: V3KeysApi;
  avisa: V3ConnectionTabProps["avisa"];
  onChanged(exposure: Exposure): void;
}) {
  const [asking, setAsking] = useState(false);
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  // What confirmed this attempt is never kept for the next one.
  const changing = useBusyAction(undefined, {
    after: () => {
      setPassword("");
      setCode("");
    },
  });
  const { busy } = changing;

  if (!exposure) return null;
  if (!exposure.configured) {
    return (
      <V3Card h="Desde internet">
        <V3Row t="Esta caja no tiene ruta pública: la API solo se alcanza por la malla o tu red de casa. Para servicios en la nube (Zapier, n8n) hay que crear la ruta en el servidor de la conexión privada y configurarla en la caja." />
      </V3Card>
    );
  }
  const next = !exposure.enabled;
  const change = () =>
    changing.run(async () => {
      try {
        const answer = await api.setExposure(next, password, code);
        avisa(next ? "Ya se puede usar desde internet" : "Solo desde tu red de casa", {
          cls: "ok",
        });
        setAsking(false);
        onChanged(answer);
      } catch (failure) {
        avisa(failure instanceof Error ? failure.message : "No pude cambiarlo", { cls: "mal" });
      }
    });
  const state = exposure.enabled
    ? `Encendida: responde en ${exposure.public_url}, siempre con una llave válida.`
    : "Apagada: solo en tu red o por la malla.";
  return (
    <V3Card h="Desde internet">
      <V3Row t="Usarla desde internet" d={`${state} Te pido tu clave para cambiarlo.`}>
        <V3Switch
          on={exposure.enabled}
          t="Usarla desde internet"
          onClick={() => {
            setAsking((now) => !now);
            setPassword("");
            setCode("");
          }}
        />
      </V3Row>
      {asking && (
        <div className="ak-form">
          <p className="int-note">
            {exposure.enabled
              ? "Dejar de usarla desde internet: solo se podrá desde tu red de casa o la malla."
              : "Usarla desde internet: los programas podrán entrar a Velmora fuera de tu red, siempre con su llave."}
          </p>
          <V3SecretFields
            password={password}
            code={code}
            onPassword={setPassword}
            onCode={setCode}
          />
          <div className="int-actions">
            <V3Button t="Cancelar" tipo="text" onClick={() => setAsking(false)} />
            <V3Button
              t={exposure.enabled ? "Apagar" : "Encender"}
              tipo={exposure.enabled ? "danger" : "primary"}
              disabled={busy || password === ""}
              onClick={() => void change()}
            />
          </div>
        </div>
      )}
    </V3Card>
  );
}
