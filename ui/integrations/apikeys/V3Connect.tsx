// "Cómo conectarse" in the v3 tab: where the API answers, the interactive documentation opened
// outside the app, and the five examples by tab, coloured piece by piece and numbered by line.
import { useState } from "react";
import { openExternal } from "../../desktop";
import { copyText, useMomentFlag } from "../../shell/kit";
import { V3Button, V3Card } from "../../shell/v3kit";
import type { Exposure } from "./keysApi";
import {
  buildSnippets,
  KEY_PLACEHOLDER,
  plainHttpUrl,
  snippetTab,
  tokenize,
  velmoraApi,
  type SnippetId,
} from "./snippets";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

export const COPIED_MS = 1_600;

function Code({ code }: { code: string }) {
  const lines = code.split("\n");
  return (
    // Wider than its box: the focus lets the arrow keys scroll it.
    <pre className="ak-code" tabIndex={0}>
      {lines.map((line, at) => (
        <div key={at} className="ak-line">
          {lines.length > 1 && (
            <span className="ak-ln" aria-hidden>
              {at + 1}
            </span>
          )}
          <code>
            {tokenize(line).map((token, n) => (
              <span key={n} className={`sn-${token.kind}`}>
                {token.text}
              </span>
            ))}
          </code>
        </div>
      ))}
    </pre>
  );
}

export function V3Connect({ base, exposure }: { base: string | null; exposure: Exposure | null }) {
  const [tab, setTab] = useState<SnippetId>("cmd");
  const [copied, setCopied] = useMomentFlag(COPIED_MS);

  const api = velmoraApi(base);
  const snippets = buildSnippets(base, "lines");
  const shown = snippets.find((s) => s.id === tab) ?? snippets[0];
  const publicUrl = exposure?.configured && exposure.enabled ? exposure.public_url : "";
  const where = publicUrl
    ? `Desde internet: ${publicUrl}. En tu red o por la malla: ${api}.`
    : `La caja no acepta conexiones desde internet. Usa la malla NetBird o tu red de casa: ${api}.`;
  const docs = plainHttpUrl(`${api}/docs`);
  return (
    <V3Card h="Cómo conectarse">
      <div className="ak-form">
        <div className="int-actions">
          <V3Button
            t="Documentación interactiva"
            disabled={!docs}
            onClick={() => {
              if (docs) openExternal(docs);
            }}
          />
        </div>
        <p className="int-note">
          {where} Cambia {KEY_PLACEHOLDER} por tu llave y pégalo.
        </p>
        <div className="cf-seg" role="tablist" aria-label="Ejemplos" onKeyDown={onRovingKeyDown}>
          {snippets.map((s) => (
            <button
              key={s.id}
              type="button"
              role="tab"
              aria-selected={s.id === shown?.id}
              tabIndex={rovingTabIndex(s.id === shown?.id)}
              className={s.id === shown?.id ? "on" : undefined}
              onClick={() => {
                setTab(s.id);
                setCopied(false);
              }}
            >
              {snippetTab(s.title)}
            </button>
          ))}
        </div>
        {shown && (
          <div className="ak-example" role="tabpanel" aria-label={shown.title}>
            <div className="ak-example-h">
              <span className="fd">{shown.title}</span>
              <button
                type="button"
                className="cf-btn"
                aria-label="Copiar el código"
                onClick={() => void copyText(shown.code).then((ok) => ok && setCopied(true))}
              >
                {copied ? "Copiado" : "Copiar"}
              </button>
            </div>
            <Code code={shown.code} />
          </div>
        )}
      </div>
    </V3Card>
  );
}
