import typography from "@tailwindcss/typography";
import type { Config } from "tailwindcss";

export default {
  content: ["./ui/**/*.{html,ts,tsx}"],
  darkMode: "class",
  theme: {
    extend: {
      // Utilities that read the design tokens, so a class never copies a colour value.
      colors: {
        accent: {
          DEFAULT: "var(--accent)",
          hover: "var(--accent-hover)",
          light: "var(--accent-light)",
          "light-fg": "var(--accent-light-fg)",
        },
        vel: {
          bg: "var(--vel-bg)",
          surface: "var(--vel-surface)",
          "surface-2": "var(--vel-surface-2)",
          "surface-3": "var(--vel-surface-3)",
          "surface-hover": "var(--vel-surface-hover)",
          border: "var(--vel-border)",
          "border-strong": "var(--vel-border-strong)",
          "text-primary": "var(--vel-text-primary)",
          "text-secondary": "var(--vel-text-secondary)",
          "text-tertiary": "var(--vel-text-tertiary)",
          blue: "var(--vel-blue)",
          "blue-light": "var(--vel-blue-light)",
          danger: "var(--vel-danger)",
          success: "var(--vel-success)",
          warning: "var(--vel-warning)",
          link: "var(--vel-link)",
        },
      },
      fontFamily: {
        sans: ["var(--vel-font-sans)"],
        mono: ["var(--vel-font-mono)"],
        jakarta: ["var(--vel-font-jakarta)"],
        v3: ["var(--fb)"],
        "v3-display": ["var(--fd)"],
      },
      borderRadius: {
        "vel-sm": "var(--vel-radius-sm)",
        "vel-md": "var(--vel-radius-md)",
        "vel-lg": "var(--vel-radius-lg)",
      },
      boxShadow: {
        "vel-sm": "var(--vel-shadow-sm)",
        "vel-md": "var(--vel-shadow-md)",
        "vel-lg": "var(--vel-shadow-lg)",
      },
      transitionTimingFunction: {
        spring: "var(--spring)",
        "spring-fast": "var(--spring-fast)",
        "spring-bounce": "var(--spring-bounce)",
      },
    },
  },
  plugins: [typography],
} satisfies Config;
