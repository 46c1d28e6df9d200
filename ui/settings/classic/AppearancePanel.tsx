import { Check } from "lucide-react";
import { useState } from "react";
import { Card, mutedClass } from "../../shell/kit";
import { themePresets, useThemePreset } from "../../shell/theme";
import { readLocalSwitch, writeLocalSwitch } from "../localSwitches";
import type { ClassicPanelProps } from "../types";

/** The classic look: the colour theme, its preview and the chat's speed readout. */
export function AppearancePanel({ dark }: ClassicPanelProps) {
  const { theme, themeId, setTheme } = useThemePreset();
  const [tokens, setTokens] = useState(() => readLocalSwitch("ai_show_tokens_per_sec"));
  const toggleTokens = () => {
    writeLocalSwitch("ai_show_tokens_per_sec", !tokens);
    setTokens(!tokens);
  };
  return (
    <div className="space-y-4">
      <header>
        <h2 className="text-lg font-semibold">Apariencia</h2>
        <p className={mutedClass(dark)}>Personaliza los colores de la interfaz</p>
      </header>
      <div className="grid gap-3 sm:grid-cols-2" role="radiogroup" aria-label="Tema">
        {themePresets.map((preset) => (
          <button
            key={preset.id}
            type="button"
            role="radio"
            aria-checked={preset.id === themeId}
            className={
              preset.id === themeId
                ? "rounded-xl border-2 border-[var(--accent)] p-3 text-left"
                : "rounded-xl border border-current/15 p-3 text-left"
            }
            onClick={() => setTheme(preset.id)}
          >
            <span className="flex items-center justify-between">
              <span className="font-semibold">{preset.name}</span>
              {preset.id === themeId && <Check size={16} aria-hidden />}
            </span>
            <span className={`block text-sm ${mutedClass(dark)}`}>{preset.description}</span>
            <span className="mt-2 flex gap-1" aria-hidden>
              {preset.preview.map((colour) => (
                <span
                  key={colour}
                  className="h-4 w-4 rounded-full"
                  style={{ background: colour }}
                />
              ))}
            </span>
          </button>
        ))}
      </div>
      <Card dark={dark} title="Vista previa">
        <div className="flex flex-wrap gap-2">
          <span className="rounded-lg bg-[var(--accent)] px-3 py-1.5 text-sm text-white">
            Acción principal
          </span>
          <span className="rounded-lg border border-current/20 px-3 py-1.5 text-sm">
            Secundaria
          </span>
          <span className="rounded-lg bg-[var(--accent-light)] px-3 py-1.5 text-sm text-[var(--accent-light-fg)]">
            Sección activa
          </span>
        </div>
        <p className={`mt-2 text-sm ${mutedClass(dark)}`}>
          {`Tema: ${theme.name} · Los cambios se aplican al instante.`}
        </p>
      </Card>
      <Card dark={dark} title="Avanzado">
        <label className="flex items-center justify-between gap-3">
          <span>
            <span className="block font-medium">Analizador de Tokens (t/s)</span>
            <span className={`block text-sm ${mutedClass(dark)}`}>
              Muestra la velocidad de generación al final de las respuestas.
            </span>
          </span>
          <input type="checkbox" role="switch" checked={tokens} onChange={toggleTokens} />
        </label>
      </Card>
    </div>
  );
}
