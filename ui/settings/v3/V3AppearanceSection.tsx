import { useEffect, useState } from "react";
import { V3Card, V3Row, V3Segmented, type V3Option } from "../../shell/v3kit";
import {
  getV3ColorId,
  getV3Mode,
  setV3Color,
  setV3Mode,
  v3ColorPresets,
  type V3Mode,
} from "../../shell/theme";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

const MODES: readonly V3Option<V3Mode>[] = [
  ["system", "Como Windows"],
  ["light", "Claro"],
  ["dark", "Oscuro"],
];

/** Whether the system's colour scheme is dark now, followed live. */
function useSystemDark(): boolean {
  const [dark, setDark] = useState(() =>
    typeof window.matchMedia === "function"
      ? window.matchMedia("(prefers-color-scheme: dark)").matches
      : false,
  );
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    const change = () => setDark(query.matches);
    query.addEventListener("change", change);
    return () => query.removeEventListener("change", change);
  }, []);
  return dark;
}

/** The v3 look: the space's colour, light or dark, and the island's note. */
export function V3AppearanceSection() {
  const [color, setColor] = useState(getV3ColorId);
  const [mode, setMode] = useState(getV3Mode);
  const systemDark = useSystemDark();
  const chooseColor = (id: string) => {
    setV3Color(id);
    setColor(id);
  };
  const chooseMode = (next: V3Mode) => {
    setV3Mode(next);
    setMode(next);
  };
  return (
    <>
      <V3Card h="Color">
        <V3Row t="Color de tu espacio" d="Cambia mi luz y la de toda la app" />
        <div
          className="cf-chips"
          role="radiogroup"
          aria-label="Color de tu espacio"
          onKeyDown={onRovingKeyDown}
        >
          {v3ColorPresets.map((preset) => (
            <button
              key={preset.id}
              type="button"
              role="radio"
              aria-checked={preset.id === color}
              tabIndex={rovingTabIndex(preset.id === color)}
              className={preset.id === color ? "rt-chip sel" : "rt-chip"}
              onClick={() => chooseColor(preset.id)}
            >
              <span
                aria-hidden
                className="cf-swatch"
                style={{
                  display: "inline-block",
                  width: 12,
                  height: 12,
                  marginRight: 6,
                  borderRadius: 9999,
                  background: `linear-gradient(135deg, ${preset.colors.join(", ")})`,
                }}
              />
              {preset.name}
            </button>
          ))}
        </div>
      </V3Card>
      <V3Card h="Modo">
        <V3Row
          t="Claro u oscuro"
          d={
            mode === "system"
              ? `Como Windows, que ahora está en ${systemDark ? "oscuro" : "claro"}: si cambia, cambio con él`
              : "Aunque Windows cambie"
          }
        >
          <V3Segmented valor={mode} opciones={MODES} onChange={chooseMode} />
        </V3Row>
      </V3Card>
      <V3Card h="La Isla">
        <V3Row t="Oscura siempre: vive encima de tu escritorio, con cualquier fondo" />
      </V3Card>
    </>
  );
}
