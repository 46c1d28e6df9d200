// The first-run welcome: a dark layer over the whole window, tinted by the colour preset, that
// fades out on its own.
import { useThemePreset } from "../theme";
import { WELCOME_LAYER_COLOR, WELCOME_TIMES, type WelcomeTexts } from "./landingRules";
import type { WelcomeLayer as LayerState } from "./useFirstRunWelcome";

export function WelcomeLayer({ texts, layer }: { texts: WelcomeTexts; layer: LayerState }) {
  const { theme } = useThemePreset();
  if (layer === "gone") return null;
  const tint = theme.preview[1] ?? theme.preview[0];
  return (
    <div
      role="status"
      data-testid="welcome-layer"
      className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-3 text-center text-white"
      style={{
        background: `radial-gradient(circle at 50% 45%, ${tint}55 0%, transparent 60%), ${WELCOME_LAYER_COLOR}`,
        opacity: layer === "fading" ? 0 : 1,
        transition: `opacity ${WELCOME_TIMES.fadeMs}ms ease`,
      }}
    >
      <p className="text-4xl font-semibold tracking-tight">{texts.title}</p>
      <p className="text-base opacity-70">{texts.subtitle}</p>
    </div>
  );
}
