// The learning sessions against the fake box: the consent opened where it can be, the polls and
// their limits, the narration once, forgetting the session, and the curation's bodies.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { learningControls } from "../../../tests/fakebox/routes/onboardingLearning";
import { setMeshBase } from "../../shell/client";
import { fakeHostForTest } from "../../testing/fakeHost";
import {
  badgeLetter,
  badgeOpacity,
  curatedFacts,
  curatedProfile,
  curateWebsite,
  MailLearning,
  openConsent,
  readCount,
  siteUrl,
  WebsiteLearning,
  type WebsiteProfile,
} from "./learning";

let box: FakeBox;
const ids: (string | null)[] = [];
const spoken: string[] = [];
const orb: string[] = [];
const hooks = (open?: (url: string) => boolean) => ({
  onPreauthId: (id: string | null) => ids.push(id),
  speak: async (line: string) => void spoken.push(line),
  onOrb: (s: string) => void orb.push(s),
  ...(open ? { open } : {}),
});

beforeEach(async () => {
  ids.length = spoken.length = orb.length = 0;
  box = await startFakeBox();
  setMeshBase(box.url);
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
});
afterEach(async () => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  await box.stop();
});

const realTimeout = globalThis.setTimeout.bind(globalThis);
// Each poll is asked for only once the last answer was read, so the clock moves in small steps
// with real time between them for the box to answer, until the state is reached.
async function driveUntil(done: () => boolean, stepMs = 250, limitMs = 400_000) {
  for (let moved = 0; !done(); moved += stepMs) {
    if (moved > limitMs) throw new Error("not reached");
    await vi.advanceTimersByTimeAsync(stepMs);
    await new Promise((resolve) => realTimeout(resolve, 2));
  }
}

const polls = (kind: "identity" | "website") =>
  box.log.filter(
    (e) => e.method === "GET" && e.path.startsWith(`/api/v1/onboarding/${kind}/session/`),
  ).length;

describe("opening the consent", () => {
  it("goes to the system browser inside the host, and to the named pop-up in a browser", () => {
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    expect(openConsent("https://accounts.example.test/a")).toBe(false);
    expect(opened).toHaveBeenCalledWith(
      "https://accounts.example.test/a",
      "onb-gmail",
      "width=480,height=720",
    );
    const host = fakeHostForTest();
    host.reply("desktop_open_external", null);
    expect(openConsent("https://accounts.example.test/b")).toBe(true);
    expect(host.callsTo("desktop_open_external").map((c) => c.args)).toEqual([
      { url: "https://accounts.example.test/b" },
    ]);
  });

  it.each(["http://accounts.example.test/", "javascript:alert(1)", "no url"])(
    "opens nothing for %s",
    (url) => {
      const opened = vi.spyOn(window, "open");
      expect(openConsent(url)).toBe(false);
      expect(opened).not.toHaveBeenCalled();
    },
  );
});

describe("mail learning", () => {
  it("reads, speaks each line once and keeps the glimpse", async () => {
    const mail = new MailLearning(
      "home",
      hooks(() => true),
    );
    await mail.connect();
    expect(mail.getState().phase).toBe("connecting");
    await driveUntil(() => mail.getState().phase === "ready");
    expect(polls("identity")).toBe(6);
    expect(spoken).toEqual([
      "Dame un momento… estoy leyendo tu correo.",
      "Listo. Ya te estoy conociendo. Al final te muestro lo que descubrí.",
    ]);
    expect(mail.getState().glimpse?.facts).toHaveLength(2);
    expect(orb[0]).toBe("absorbing");
    expect(orb.slice(-2)).toEqual(["speaking", "listening"]);
    expect(learningControls(box).identity[0]?.use_case).toBe("home");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(polls("identity")).toBe(6);
  });

  it("gives up with the error state after 90 polls without an end", async () => {
    learningControls(box).identitySequence = [{ status: "waiting" }];
    const mail = new MailLearning(
      "personal",
      hooks(() => true),
    );
    await mail.connect();
    await driveUntil(() => mail.getState().phase === "error", 500);
    expect(polls("identity")).toBe(90);
    expect(orb.at(-1)).toBe("listening");
  });

  it.each([
    ["a blocked pop-up", () => false, {}],
    ["a missing address", () => true, { authorization_url: undefined }],
    ["a missing session id", () => true, { preauth_id: undefined }],
  ])("%s gives the error state at once", async (_, open, missing) => {
    if ("authorization_url" in missing)
      box.script("POST", "onboarding/identity/oauth/start", { body: {} });
    if ("preauth_id" in missing) box.script("POST", "onboarding/identity/session", { body: {} });
    const mail = new MailLearning("home", hooks(open));
    await mail.connect();
    expect(mail.getState().phase).toBe("error");
    expect(polls("identity")).toBe(0);
  });

  it("forgets the session on Ahora no and stops polling", async () => {
    const mail = new MailLearning(
      "home",
      hooks(() => true),
    );
    await mail.connect();
    mail.skip();
    expect(ids).toEqual([expect.stringMatching(/^pre-/), null]);
    expect(mail.getState().phase).toBe("intro");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(polls("identity")).toBe(0);
  });
});

describe("web-site learning", () => {
  it.each([
    ["tacos.mx", "https://tacos.mx"],
    ["  http://tacos.mx/menu ", "http://tacos.mx/menu"],
    ["HTTPS://Tacos.mx", "HTTPS://Tacos.mx"],
  ])("reads %j as %s", (input, url) => {
    expect(siteUrl(input)).toBe(url);
  });

  it("reads the site while the ritual waits for it", async () => {
    const site = new WebsiteLearning(hooks());
    await site.learn("tacos.mx");
    expect(learningControls(box).website[0]?.url).toBe("https://tacos.mx");
    const waited = site.waitForReading();
    await driveUntil(() => site.getState().phase === "ready");
    expect(polls("website")).toBe(3);
    expect((await waited).profile?.location.address).toBe("Av. Juárez 120, Guadalajara");
  });

  it("a refused ingest clears the id and shows the error", async () => {
    learningControls(box).refuseIngest = true;
    const site = new WebsiteLearning(hooks());
    await site.learn("tacos.mx");
    expect(site.getState().phase).toBe("error");
    expect(ids.at(-1)).toBeNull();
  });

  it("gives up after 60 polls", async () => {
    learningControls(box).websiteSequence = [{ status: "working" }];
    const site = new WebsiteLearning(hooks());
    await site.learn("tacos.mx");
    await driveUntil(() => site.getState().phase === "error", 500);
    expect(polls("website")).toBe(60);
  });

  it("curates the profile with the kept products and no services", async () => {
    vi.useRealTimers();
    const opened = await fetch(`${box.url}/api/v1/onboarding/website/session`, { method: "POST" });
    const id = String(((await opened.json()) as { preauth_id: string }).preauth_id);
    const profile: WebsiteProfile = {
      products: ["Tacos", "Agua"],
      services: ["Domicilio"],
      about: "Taquería",
      location: { address: "Juárez 1" },
      maps_url: "",
    };
    await curateWebsite(id, profile, ["Tacos"]);
    expect(learningControls(box).website[0]?.curated).toEqual(curatedProfile(profile, ["Tacos"]));
    expect(curatedProfile(profile, ["Tacos"])).toMatchObject({ products: ["Tacos"], services: [] });
  });
});

describe("the reading view's pieces", () => {
  it("trims the kept facts and drops empty ones, keeping their categories", () => {
    expect(
      curatedFacts([
        { text: "  Tiene dos hijos ", category: "familia" },
        { text: "   ", category: "x" },
      ]),
    ).toEqual([{ text: "Tiene dos hijos", category: "familia" }]);
  });

  it.each([
    ["banco@ejemplo.mx", "B"],
    ["  3M Seguros", "3"],
    ["ñandú", "Ñ"],
    ["<>", "·"],
    ["", "·"],
  ])("badges %j with %s", (sender, letter) => {
    expect(badgeLetter(sender)).toBe(letter);
  });

  it("tints a badge by the 32-bit hash of the sender", () => {
    // "a" hashes to 97: 14 + 97 % 16 = 15; a long sender overflows 32 bits and stays in range.
    expect(badgeOpacity("a")).toBe(15);
    expect(badgeOpacity("")).toBe(14);
    const long = badgeOpacity("remitente-con-un-nombre-muy-largo@ejemplo.mx");
    expect(long).toBeGreaterThanOrEqual(14);
    expect(long).toBeLessThan(30);
    expect([0, 1, 2].map(readCount)).toEqual([
      "Preparando la lectura",
      "1 correo leído",
      "2 correos leídos",
    ]);
  });
});
