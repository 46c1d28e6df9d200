import typography from "@tailwindcss/typography";
import type { Config } from "tailwindcss";

export default {
  content: ["./ui/**/*.{html,ts,tsx}"],
  darkMode: "class",
  theme: { extend: {} },
  plugins: [typography],
} satisfies Config;
