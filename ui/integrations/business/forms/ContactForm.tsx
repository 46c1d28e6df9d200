// How customers reach the business, and the web site the assistant learns from.
import { useEffect, useState } from "react";
import type { Confirm } from "../../../shell/asks";
import { sectionPayload } from "../model";
import { SiteKnowledge } from "../SiteKnowledge";
import type { SiteSync } from "../siteSync";
import { Field, SaveButton, type FormProps } from "./formKit";

const CONTACT_FIELDS = [
  ["phone", "Telefono", "tel"],
  ["email", "Email", "email"],
  ["website", "Sitio web", "url"],
  ["maps_url", "Google Maps", "url"],
  ["address", "Direccion", "text"],
  ["city", "Ciudad", "text"],
] as const;

export function ContactForm({
  config,
  tools,
  confirm,
  site,
}: FormProps & { confirm: Confirm; site: SiteSync }) {
  const [draft, setDraft] = useState(config.contact);
  // The site the box settled on shows in the field too.
  const saved = config.contact.website;
  useEffect(() => {
    if (saved !== "") setDraft((d) => ({ ...d, website: saved }));
  }, [saved]);
  return (
    <>
      <div className="grid grid-cols-2 gap-3">
        {CONTACT_FIELDS.map(([key, label, type]) => (
          <Field
            key={key}
            label={label}
            type={type}
            value={draft[key]}
            onChange={(v) => setDraft({ ...draft, [key]: v })}
          />
        ))}
        {(
          [
            ["instagram", "Instagram"],
            ["facebook", "Facebook"],
            ["tiktok", "TikTok"],
          ] as const
        ).map(([key, label]) => (
          <Field
            key={key}
            label={label}
            value={draft.social_media[key] ?? ""}
            onChange={(v) =>
              setDraft({ ...draft, social_media: { ...draft.social_media, [key]: v } })
            }
          />
        ))}
      </div>
      <SaveButton tools={tools} payload={() => sectionPayload.contact(draft)} />
      <SiteKnowledge sync={site} typed={draft.website} saved={saved} confirm={confirm} />
    </>
  );
}
