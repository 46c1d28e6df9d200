import { useEffect, useState } from "react";

export type V3Width = "angosta" | "media" | "amplia";
export type V3Height = "bajo" | "normal";

export interface V3Layout {
  ancho: V3Width;
  alto: V3Height;
}

export function v3LayoutOf(width: number, height: number): V3Layout {
  return {
    ancho: width < 1152 ? "angosta" : width < 1600 ? "media" : "amplia",
    alto: height < 680 ? "bajo" : "normal",
  };
}

/** The v3 layout classes of the page's size, kept current as the window resizes. */
export function useV3Layout(): V3Layout {
  const [layout, setLayout] = useState(() => v3LayoutOf(window.innerWidth, window.innerHeight));
  useEffect(() => {
    const onResize = () => {
      const next = v3LayoutOf(window.innerWidth, window.innerHeight);
      setLayout((last) => (last.ancho === next.ancho && last.alto === next.alto ? last : next));
    };
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return layout;
}
