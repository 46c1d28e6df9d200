import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist", "build", "build-*", "node_modules", "tests/host/fixtures"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    files: ["ui/**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Web storage is reached only through ui/platform, so every key has one owner.
      "no-restricted-globals": [
        "error",
        { name: "localStorage", message: "Use the storage helper of ui/platform." },
        { name: "sessionStorage", message: "Use the storage helper of ui/platform." },
      ],
      // The host's injected globals have one reader, so the same pages run in a plain browser.
      "no-restricted-properties": [
        "error",
        { property: "__VELMORA_BRIDGE__", message: "Call the host through ui/platform." },
        { property: "__VELMORA_EVENTS__", message: "Listen to the host through ui/platform." },
      ],
    },
  },
  {
    // The page the window tests load in the real program.
    files: ["tests/host/integration/bundle/**/*.js"],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ["src/**/*.js"],
    // The host writes the window's label and the call token in place of these two before injecting.
    languageOptions: {
      globals: { ...globals.browser, __VELMORA_LABEL__: "readonly", __VELMORA_TOKEN__: "readonly" },
    },
  },
  {
    // The platform module is the globals' one reader; test fakes are the ones that install them.
    files: ["ui/platform/**/*.{ts,tsx}", "ui/**/testing/**/*.{ts,tsx}"],
    rules: { "no-restricted-globals": "off", "no-restricted-properties": "off" },
  },
  {
    // The end-to-end specs run in Node and hand functions to the browser pages.
    files: ["tests/e2e/**/*.ts", "playwright.config.ts"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
