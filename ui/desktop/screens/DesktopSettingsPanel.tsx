import { Settings } from "lucide-react";
import { useState, type ReactNode } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { themePresets } from "../../shell/theme";
import { isDesktopHost } from "../bridge/commands";
import { DESKTOP_SHORTCUTS } from "../bridge/shortcuts";
import { VERB_CATALOG } from "../agent/catalog";
import { matchApps } from "./desktopSettings";
import { useDesktopSettings, type DesktopSettings } from "./useDesktopSettings";

/** The most programs the classic chooser lists at once. */
export const CLASSIC_APP_LIMIT = 200;

/** The kiosk front page's light and dark mode and colour preset, which it lets the panel change. */
export interface DesktopThemeControls {
  dark: boolean;
  toggleDark(): void;
  themeId: string;
  setTheme(id: string): void;
}

export interface DesktopSettingsPanelProps {
  /** Given on the kiosk front page only: the panel then shows "Apariencia". */
  theme?: DesktopThemeControls;
}

/** The classic design's desktop settings: a round button at the bottom left and its dialog. */
export function DesktopSettingsPanel({ theme }: DesktopSettingsPanelProps) {
  if (!isDesktopHost()) return null;
  return <PanelInHost theme={theme} />;
}

function PanelInHost({ theme }: DesktopSettingsPanelProps) {
  const [open, setOpen] = useState(false);
  // Kept while the dialog is closed, so the programs are listed once, not at every opening.
  const settings = useDesktopSettings(open, "on-open");
  return (
    <>
      <button
        type="button"
        aria-label="Ajustes"
        title="Ajustes"
        className="fixed bottom-4 left-4 z-40 flex h-10 w-10 items-center justify-center rounded-full bg-white/80 text-slate-700 shadow-md hover:bg-white dark:bg-slate-800/80 dark:text-slate-200"
        onClick={() => setOpen(true)}
      >
        <Settings size={18} aria-hidden />
      </button>
      <ModalDialog isOpen={open} onClose={() => setOpen(false)} title="Ajustes" size="lg">
        <SettingsBody theme={theme} settings={settings} />
      </ModalDialog>
    </>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="mb-6" aria-label={title}>
      <h3 className="mb-2 text-sm font-semibold uppercase tracking-wide opacity-70">{title}</h3>
      {children}
    </section>
  );
}

interface SwitchRowProps {
  label: ReactNode;
  /** The switch's accessible name, when the label is not plain text. */
  name?: string;
  hint?: ReactNode;
  on: boolean;
  onChange(on: boolean): void;
}

function SwitchRow({ label, name, hint, on, onChange }: SwitchRowProps) {
  return (
    <div className="flex items-center justify-between gap-4 py-1.5">
      <div className="min-w-0">
        <div className="text-sm">{label}</div>
        {hint && <div className="text-xs opacity-60">{hint}</div>}
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={name ?? (typeof label === "string" ? label : undefined)}
        className={`relative h-5 w-9 shrink-0 rounded-full transition-colors ${on ? "bg-[var(--primary,#0ea5e9)]" : "bg-slate-300 dark:bg-slate-600"}`}
        onClick={() => onChange(!on)}
      >
        <span
          aria-hidden
          className={`absolute top-0.5 h-4 w-4 rounded-full bg-white shadow transition-all ${on ? "left-[18px]" : "left-0.5"}`}
        />
      </button>
    </div>
  );
}

interface SettingsBodyProps {
  theme?: DesktopThemeControls;
  settings: DesktopSettings;
}

function SettingsBody({ theme, settings }: SettingsBodyProps) {
  const { allowlist } = settings;
  const [search, setSearch] = useState("");
  const shownApps = matchApps(settings.apps ?? [], search, CLASSIC_APP_LIMIT);

  return (
    <div>
      {theme && (
        <Section title="Apariencia">
          <SwitchRow label="Modo oscuro" on={theme.dark} onChange={() => theme.toggleDark()} />
          <div className="mt-2 flex flex-wrap gap-2" role="group" aria-label="Colores">
            {themePresets.map((preset) => (
              <button
                key={preset.id}
                type="button"
                aria-pressed={preset.id === theme.themeId}
                title={preset.description}
                className={`flex items-center gap-2 rounded-full border px-3 py-1 text-xs ${preset.id === theme.themeId ? "border-current font-semibold" : "border-transparent opacity-80"}`}
                onClick={() => theme.setTheme(preset.id)}
              >
                <span
                  aria-hidden
                  className="h-3 w-3 rounded-full"
                  style={{ background: preset.primary }}
                />
                {preset.name}
              </button>
            ))}
          </div>
        </Section>
      )}

      <Section title="General">
        <SwitchRow
          label="Iniciar con el sistema"
          hint="el orbe se abre al encender la PC"
          on={settings.autostart}
          onChange={settings.setAutostart}
        />
        <SwitchRow
          label="Integrar con el clic derecho"
          hint="menú 'Velmora' al hacer clic derecho en un archivo"
          on={settings.contextMenu}
          onChange={settings.setContextMenu}
        />
      </Section>

      <Section title="Atajos">
        <ul className="space-y-1.5">
          {DESKTOP_SHORTCUTS.map((shortcut) => (
            <li key={shortcut.id} className="flex items-center justify-between gap-4 text-sm">
              <div className="min-w-0">
                <div>{shortcut.label}</div>
                <div className="text-xs opacity-60">{shortcut.description}</div>
              </div>
              <span className="flex shrink-0 gap-1">
                {shortcut.keys.map((key) => (
                  <kbd key={key} className="rounded border px-1.5 py-0.5 font-mono text-xs">
                    {key}
                  </kbd>
                ))}
              </span>
            </li>
          ))}
        </ul>
      </Section>

      <Section title="Agente de escritorio">
        <p className="mb-2 text-sm opacity-80">El agente solo ejecuta lo que permitas aquí.</p>
        <SwitchRow
          label="Confirmar acciones sensibles"
          hint="captura de pantalla…"
          on={allowlist.confirmSensitive}
          onChange={settings.setConfirmSensitive}
        />
        <h4 className="mb-1 mt-3 text-sm font-medium">Acciones permitidas</h4>
        {VERB_CATALOG.map((spec) => (
          <SwitchRow
            key={spec.verb}
            name={spec.verb}
            label={
              <>
                <code className="font-mono">{spec.verb}</code>
                {spec.sensitive && (
                  <span className="ml-2 rounded bg-amber-100 px-1.5 text-xs text-amber-800">
                    sensible
                  </span>
                )}
              </>
            }
            on={allowlist.verbs.includes(spec.verb)}
            onChange={(on) => settings.setVerb(spec.verb, on)}
          />
        ))}

        <h4 className="mb-1 mt-3 text-sm font-medium">Apps</h4>
        <SwitchRow
          label="Modo estricto"
          hint="solo abrir apps que marques"
          on={allowlist.strictApps}
          onChange={settings.setStrictApps}
        />
        {allowlist.strictApps ? (
          <div className="mt-2">
            <div className="mb-2 flex gap-2">
              <input
                type="search"
                aria-label="Buscar app…"
                placeholder="Buscar app…"
                className="min-w-0 flex-1 rounded border px-2 py-1 text-sm text-slate-900"
                value={search}
                onChange={(event) => setSearch(event.target.value)}
              />
              <button
                type="button"
                className="vel-modal-btn vel-modal-btn-secondary"
                disabled={settings.scanning}
                onClick={settings.rescan}
              >
                {settings.scanning ? "Escaneando…" : "Reescanear"}
              </button>
            </div>
            {settings.scanning && shownApps.length === 0 ? null : shownApps.length === 0 ? (
              <p className="text-sm opacity-60">Sin resultados.</p>
            ) : (
              <div className="max-h-64 overflow-y-auto">
                {shownApps.map((app) => (
                  <SwitchRow
                    key={app.name}
                    label={app.name}
                    on={allowlist.apps.includes(app.name)}
                    onChange={(on) => settings.setApp(app, on)}
                  />
                ))}
              </div>
            )}
          </div>
        ) : (
          <p className="mt-1 text-sm opacity-70">
            Con el modo estricto apagado, la IA puede abrir cualquier app instalada. Actívalo para
            limitarla a las que marques.
          </p>
        )}
      </Section>
    </div>
  );
}
