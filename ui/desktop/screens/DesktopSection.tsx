import { useState } from "react";
import {
  V3Button,
  V3Card,
  V3Chips,
  V3Explain,
  V3Notice,
  V3Row,
  V3StackRow,
  V3Switch,
  useV3Toasts,
} from "../../shell/v3kit";
import { isDesktopHost } from "../bridge/commands";
import { DESKTOP_SHORTCUTS } from "../bridge/shortcuts";
import { matchApps, permissionCount, ruleRows, shortcutKeysText } from "./desktopSettings";
import { useDesktopSettings } from "./useDesktopSettings";

/** The most programs the v3 chooser shows as chips at once. */
export const V3_APP_LIMIT = 60;

export const OUTSIDE_HOST_TEXT = "Esto solo aplica en la app de escritorio de Windows.";

const EXPLAIN =
  "Antes de abrir algo o mirar tu pantalla te pregunto si la dirección no salió de tus palabras o si me lo piden desde otro lado: Telegram, WhatsApp o la API. Si nadie contesta en 30 s, no lo hago.";

const VERB_ROWS = [
  { t: "Abrir aplicaciones", d: "Por ejemplo «abre Excel»", verb: "open_app" },
  { t: "Abrir enlaces", d: "En tu navegador", verb: "open_url" },
  { t: "Ver tu pantalla", d: "Solo cuando se lo pides: «¿qué estoy viendo?»", verb: "screenshot" },
] as const;

function SwitchRow(props: { t: string; d: string; on: boolean; onChange(on: boolean): void }) {
  return (
    <V3Row t={props.t} d={props.d}>
      <V3Switch t={props.t} on={props.on} onClick={() => props.onChange(!props.on)} />
    </V3Row>
  );
}

export interface DesktopSectionProps {
  /** The assistant's name. */
  agente: string;
}

/** The v3 design's desktop settings: start-up, shortcuts, what the agent may do and its rules. */
export function DesktopSection({ agente }: DesktopSectionProps) {
  const settings = useDesktopSettings(true, "when-strict");
  const { allowlist } = settings;
  const toasts = useV3Toasts();
  const [search, setSearch] = useState("");
  const rows = ruleRows(settings.rules, Date.now());
  const found = settings.apps ?? [];
  const chips = matchApps(found, search, V3_APP_LIMIT);

  return (
    <div className="flex flex-col gap-4">
      {!isDesktopHost() && <V3Notice t={OUTSIDE_HOST_TEXT} />}

      <V3Card h="Arranque">
        <SwitchRow
          t="Abrir Velmora al iniciar Windows"
          d="Espera junto al reloj de Windows, listo para escucharte"
          on={settings.autostart}
          onChange={settings.setAutostart}
        />
        <SwitchRow
          t="Velmora en el clic derecho"
          d="Envía, resume o explica cualquier archivo desde el Explorador"
          on={settings.contextMenu}
          onChange={settings.setContextMenu}
        />
      </V3Card>

      <V3Card h="Atajos" hint="Funcionan aunque Velmora esté minimizado">
        {DESKTOP_SHORTCUTS.map((shortcut) => (
          <V3Row key={shortcut.id} t={shortcut.label} d={shortcut.description}>
            <span className="cf-mono">{shortcutKeysText(shortcut.keys)}</span>
          </V3Row>
        ))}
      </V3Card>

      <V3Card h={`Lo que ${agente} puede hacer aquí`}>
        {VERB_ROWS.map((row) => (
          <SwitchRow
            key={row.verb}
            t={row.t}
            d={row.d}
            on={allowlist.verbs.includes(row.verb)}
            onChange={(on) => settings.setVerb(row.verb, on)}
          />
        ))}
        <SwitchRow
          t="Solo las apps que yo elija"
          d="Si está apagado, puede abrir cualquiera menos desinstaladores"
          on={allowlist.strictApps}
          onChange={settings.setStrictApps}
        />
        {allowlist.strictApps && (
          <V3StackRow>
            <div className="cf-row-t">Apps permitidas</div>
            <div className="cf-row-d" role="status">
              {settings.scanning
                ? "Buscando en tu menú Inicio…"
                : `${found.length} encontradas en tu menú Inicio · ${allowlist.apps.length} permitidas`}
            </div>
            <input
              type="search"
              className="cf-input my-2 w-full"
              aria-label="Buscar una app…"
              placeholder="Buscar una app…"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            <V3Chips
              sel={allowlist.apps}
              opciones={chips.map((app) => [app.name, app.name] as const)}
              onToggle={(name) => {
                const app = chips.find((entry) => entry.name === name);
                if (app) settings.setApp(app, !allowlist.apps.includes(name));
              }}
            />
            <div className="mt-2">
              <V3Button
                t="Volver a buscar apps"
                disabled={settings.scanning}
                onClick={settings.rescan}
              />
            </div>
          </V3StackRow>
        )}
      </V3Card>

      <V3Card h={`${agente} te pregunta antes`} hint={permissionCount(rows.length)}>
        <V3Explain>{EXPLAIN}</V3Explain>
        {rows.length === 0 ? (
          <V3Row
            t="Nada permitido para siempre"
            d="Cuando marques «Permitir siempre», aparece aquí"
          />
        ) : (
          rows.map(({ rule, title, detail }) => (
            <V3Row key={`${rule.verb} ${rule.target} ${rule.channel}`} t={title} d={detail}>
              <V3Button
                t="Quitar"
                onClick={() => {
                  settings.removeRule(rule);
                  toasts.avisa(`Quité «${rule.target}»: la próxima vez te pregunto`, {
                    deshacer: () => settings.restoreRule(rule),
                  });
                }}
              />
            </V3Row>
          ))
        )}
      </V3Card>
      {toasts.vista}
    </div>
  );
}
