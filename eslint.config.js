import js from "@eslint/js";
import { fileURLToPath } from "node:url";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";
import { folders, unitsIn } from "./scripts/ui-units.mjs";

// The units of ui/ reach one another only through an entry, the folder's index.ts; which folders
// are units, and which are open to all, scripts/ui-units.mjs says.
const root = fileURLToPath(new URL(".", import.meta.url));
const nesting = (path) =>
  Math.max(0, ...folders(`${root}${path}`).map((name) => 1 + nesting(`${path}/${name}`)));
const units = unitsIn(root);
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// Import specifiers are matched as written, so each block knows how deep its files sit: a file
// `depth` folders inside its unit leaves the unit with `depth + 1` "../" and reaches ui/ with
// `depth + unit depth`. What it names after climbing out must be an entry; climbing past ui/ (to
// tests/ and the like) is not this rule's concern.
function boundaryPatterns(unit, depth, tests) {
  const unitPath = unit.split("/");
  const patterns = [];
  for (let up = depth + 1; up <= depth + unitPath.length; up += 1) {
    const above = unitPath.slice(0, unitPath.length - (up - depth)).join("/");
    const prefix = above === "" ? "" : `${above}/`;
    const entries = units
      .filter((other) => other !== unit && other.startsWith(prefix))
      .map((other) => escape(other.slice(prefix.length)));
    const allowed = [`(?:${entries.join("|")})(?:/index(?:\\.tsx?)?)?$`];
    if (tests && above === "") allowed.push("testing/");
    patterns.push(`^(?:\\.\\./){${up}}(?!\\.\\./)(?!${allowed.join("|")})`);
  }
  return patterns;
}

const message =
  "Reach another subsystem of ui/ through its index.ts only (ui/app and ui/testing may reach any).";

// A component reaches the box through its subsystem's api module, built on the box exchange
// (ui/shell/client/exchange.ts), so every screen gets the same failures as values.
const boxMessage =
  "A component calls the box through its subsystem's api module (built on boxExchange), not itself.";
const BOX_FUNCTIONS = "/^(?:apiFetch|v3Request|v3Read|kioskFetch|fetch)$/";
const boxSelectors = [
  { selector: `ImportSpecifier[imported.name=${BOX_FUNCTIONS}]`, message: boxMessage },
  { selector: `CallExpression[callee.name=${BOX_FUNCTIONS}]`, message: boxMessage },
  {
    selector: `CallExpression[callee.object.name="window"][callee.property.name="fetch"]`,
    message: boxMessage,
  },
];

function boundaryBlock(files, patterns, extra = [], ignores = []) {
  return {
    files,
    ...(ignores.length > 0 ? { ignores } : {}),
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: patterns.map((regex) => ({ regex, caseSensitive: true, message })) },
      ],
      // A dynamic import() is held to the same entries; selectors cannot spell "/" in a regex.
      "no-restricted-syntax": [
        "error",
        ...patterns.map((regex) => ({
          selector: `ImportExpression[source.value=/${regex.replaceAll("/", "\\x2F")}/]`,
          message,
        })),
        ...extra,
      ],
    },
  };
}

const boundaryBlocks = units.flatMap((unit) =>
  Array.from({ length: nesting(`ui/${unit}`) + 1 }, (_, depth) => {
    const folder = `ui/${unit}/${"*/".repeat(depth)}`;
    const tests = [`ui/${unit}/**/*.test.{ts,tsx}`];
    const own = boundaryPatterns(unit, depth, false);
    return [
      boundaryBlock([`${folder}*.ts`], own, [], tests),
      boundaryBlock([`${folder}*.tsx`], own, boxSelectors, tests),
      boundaryBlock([`${folder}*.test.{ts,tsx}`], boundaryPatterns(unit, depth, true)),
    ];
  }).flat(),
);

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
    // The host writes the window's label, the call token, (on Windows) the app origin and the shared
    // host side, which defines connectBridgeHost, in place of these before injecting.
    languageOptions: {
      globals: {
        ...globals.browser,
        __VELMORA_LABEL__: "readonly",
        __VELMORA_TOKEN__: "readonly",
        __VELMORA_ORIGIN__: "readonly",
        __VELMORA_HOST_SIDE__: "readonly",
        connectBridgeHost: "readonly",
      },
    },
  },
  {
    // The platform module is the globals' one reader; test fakes are the ones that install them.
    files: ["ui/platform/**/*.{ts,tsx}", "ui/**/testing/**/*.{ts,tsx}"],
    rules: { "no-restricted-globals": "off", "no-restricted-properties": "off" },
  },
  {
    // The end-to-end specs run in Node and hand functions to the browser pages.
    files: ["tests/e2e/**/*.{ts,tsx}", "tests/fake-host/**/*.ts", "playwright.config.ts"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  ...boundaryBlocks,
);
