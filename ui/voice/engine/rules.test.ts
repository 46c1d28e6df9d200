import { describe, expect, it } from "vitest";
import type { VoiceAttachment, VoiceConversationEntry } from "../voiceEngine";
import {
  activityLabel,
  addAttachment,
  addLinkCards,
  filesContext,
  isGoodbye,
  linkCard,
  putEntry,
  statusActivity,
  turnId,
} from "./rules";

describe("the goodbye pattern", () => {
  it.each([
    ["Bueno, adiós", true],
    ["gracias, hasta luego amigo mío", true],
    ["terminar la plática", true],
    ["Termina conversación.", true],
    ["OK, nos vemos!", true],
    ["muchas gracias, eso sería todo", true],
    ["adios", true],
    ["adiós a todos los presentes hoy", false],
    ["ok gracias, adiós", false],
    ["dime adiós en francés", false],
    ["terminar", false],
    ["", false],
  ])("%j says goodbye: %s", (text, goodbye) => {
    expect(isGoodbye(text)).toBe(goodbye);
  });
});

describe("the activity labels", () => {
  it.each([
    ["open_url", { url: "https://www.x.com/a" }, "Abriendo x.com"],
    ["open_url", { url: "javascript:alert(1)" }, "Abriendo el enlace"],
    ["open_url", null, "Abriendo el enlace"],
    ["open_app", { name: "Spotify" }, "Abriendo Spotify"],
    ["open_app", { name: "  " }, "Abriendo la aplicación"],
    ["web_search", null, "Buscando en internet"],
    ["add_list_item", {}, "Añadiendo a tu lista"],
    ["toString", null, "Pensando"],
    ["make_coffee", null, "Pensando"],
  ])("%s with %j reads %j", (tool, args, label) => {
    expect(activityLabel(tool, args)).toBe(label);
  });

  it.each([
    ["Buscando…", "Buscando"],
    ["Pensando...", "Pensando"],
    ["Listo", "Listo"],
    ["Uno... dos", "Uno... dos"],
  ])("the status %j shows %j", (status, shown) => {
    expect(statusActivity(status)).toBe(shown);
  });
});

describe("the bounded lists", () => {
  const card = (url: string) => {
    const made = linkCard(url, null, "", "source");
    if (!made) throw new Error(`no card for ${url}`);
    return made;
  };

  it("keeps one card per URL, the last 12, with the domain without www", () => {
    const urls = Array.from({ length: 14 }, (_, i) => `https://www.sitio${i}.com/`);
    const cards = addLinkCards([card(urls[0])], [card(urls[0]), ...urls.map(card)]);
    expect(cards.map((c) => c.domain)).toEqual(urls.slice(2).map((_, i) => `sitio${i + 2}.com`));
    expect(cards[0].title).toBe("www.sitio2.com");
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "no es url", 42])(
    "makes no card of %j",
    (url) => expect(linkCard(url, "t", "", "opened")).toBeNull(),
  );

  it("names an attachment without an id by the clock and the list length; a seventh drops the oldest", () => {
    let list: VoiceAttachment[] = [];
    for (let i = 0; i < 7; i += 1) {
      list = addAttachment(list, { id: "", kind: "text", name: `n${i}`, text: "" }, 1234.6 + i);
    }
    expect(list.map((a) => a.name)).toEqual(["n1", "n2", "n3", "n4", "n5", "n6"]);
    expect(list[0].id).toBe("f1236-1");
    expect(addAttachment([], { id: "mío", kind: "image", name: "x" }, 5)[0].id).toBe("mío");
  });

  it("drops the oldest entries past 40 and replaces an entry in place", () => {
    let conversation: VoiceConversationEntry[] = Array.from({ length: 40 }, (_, i) => ({
      id: `u-${i}`,
      role: "user",
      content: String(i),
    }));
    conversation = putEntry(conversation, { id: "u-5", role: "user", content: "cinco" });
    expect(conversation).toHaveLength(40);
    expect(conversation[5].content).toBe("cinco");
    conversation = putEntry(conversation, { id: "a-1", role: "assistant", content: "" });
    expect(conversation.map((e) => e.id).slice(0, 1)).toEqual(["u-1"]);
    expect(conversation.at(-1)?.id).toBe("a-1");
  });

  it("writes turn ids from the rounded clock", () => {
    expect(turnId(1234.5)).toBe("t1235");
  });
});

describe("the text attachments for the chat request", () => {
  it("joins each file under its name with a rule between them; images stay out", () => {
    const attachments: VoiceAttachment[] = [
      { id: "1", kind: "text", name: "a.txt", text: "uno" },
      { id: "2", kind: "image", name: "b.png", base64: "AAAA" },
      { id: "3", kind: "text", name: "c.md", text: "dos\ntres" },
    ];
    expect(filesContext(attachments)).toBe(
      "[ARCHIVO ADJUNTO: a.txt]\nuno\n\n———\n\n[ARCHIVO ADJUNTO: c.md]\ndos\ntres",
    );
    expect(filesContext([attachments[1]])).toBeUndefined();
  });
});
