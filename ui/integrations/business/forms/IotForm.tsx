// Whether the assistant may work the business's smart devices, and without asking.
import { useState } from "react";
import { sectionPayload } from "../model";
import { Switch } from "../Switch";
import { SaveButton, type FormProps } from "./formKit";

export function IotForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config.iot_config);
  return (
    <>
      <div className="flex items-start gap-3">
        <div className="flex-1 text-sm">
          <p className="font-medium">Activar control de dispositivos</p>
          <p className="opacity-70">
            La IA puede encender, apagar y ajustar luces y otros dispositivos inteligentes
            vinculados.
          </p>
        </div>
        <Switch
          label="Activar control de dispositivos"
          checked={draft.enabled}
          onChange={(enabled) => setDraft({ ...draft, enabled })}
        />
      </div>
      {draft.enabled && (
        <div className="flex items-start gap-3">
          <div className="flex-1 text-sm">
            <p className="font-medium">Control automático</p>
            <p className="opacity-70">
              La IA ejecuta los comandos directamente. Si está desactivado, pedirá confirmación
              antes de actuar.
            </p>
          </div>
          <Switch
            label="Control automático"
            checked={draft.auto_control}
            onChange={(auto_control) => setDraft({ ...draft, auto_control })}
          />
        </div>
      )}
      <SaveButton tools={tools} payload={() => sectionPayload.iot(draft)} />
    </>
  );
}
