import { describe, expect, it } from "vitest";
import {
  freshAnswers,
  initialRitual,
  ritualReducer,
  tapOutcome,
  type RitualEvent,
  type RitualState,
} from "./ritualMachine";
import type { StepId } from "./steps";

const run = (state: RitualState, ...events: RitualEvent[]) => events.reduce(ritualReducer, state);

const fresh = (mode = "all") => initialRitual(mode, freshAnswers(mode), null);
const at = (step: StepId, more: Partial<RitualState> = {}, mode = "all"): RitualState => ({
  ...initialRitual(mode, freshAnswers(mode), step),
  ...more,
});
const still = { reduced: false };

describe("the first run's opening", () => {
  it.each<[string, RitualState, RitualEvent[], Partial<RitualState>]>([
    [
      "a tap before the hint does nothing",
      fresh(),
      [{ type: "tap", ...still }],
      { phase: "PROLOGUE" },
    ],
    [
      "a tap once the hint shows opens the ritual",
      fresh(),
      [{ type: "hintDue" }, { type: "tap", ...still }],
      { phase: "EXPANDING", hint: true },
    ],
    [
      "with reduced motion the first tap opens it",
      fresh(),
      [{ type: "tap", reduced: true }],
      { phase: "EXPANDING" },
    ],
    [
      "the expansion ends in the birth, or a tap hurries it there",
      fresh(),
      [
        { type: "tap", reduced: true },
        { type: "tap", ...still },
      ],
      { phase: "BIRTH", orb: "born" },
    ],
    [
      "a late expansion timer after a tap changes nothing",
      fresh(),
      [
        { type: "tap", reduced: true },
        { type: "tap", ...still },
        { type: "born" },
        { type: "expanded" },
      ],
      { phase: "NARRATING" },
    ],
    [
      "the orb's birth starts the greeting, which leads to the questions",
      { ...fresh(), phase: "BIRTH" },
      [{ type: "born" }, { type: "say", text: "Buenas noches." }, { type: "greeted" }],
      { phase: "COVENANT", step: "USE_CASE", caption: "Buenas noches.", orb: "speaking" },
    ],
    [
      "a birth signalled outside the birth is ignored",
      fresh(),
      [{ type: "born" }, { type: "greeted" }],
      { phase: "PROLOGUE" },
    ],
    [
      "a box that fixes the use case starts at its first own step",
      fresh("business"),
      [],
      { phase: "PROLOGUE", step: "BIZ_NAME" },
    ],
    [
      "a resumed run goes straight to its step",
      at("VOICE"),
      [],
      { phase: "COVENANT", step: "VOICE" },
    ],
  ])("%s", (_name, start, events, expected) => {
    expect(run(start, ...events)).toMatchObject(expected);
  });
});

describe("the questions", () => {
  it.each<[string, RitualState, RitualEvent[], Partial<RitualState>]>([
    [
      "a step's form shows for its own entry, listening",
      at("OWNER"),
      [{ type: "formShown", entry: 1 }],
      { formShown: true, orb: "listening" },
    ],
    [
      "the hardware step's form shows with the orb at work",
      at("HARDWARE"),
      [{ type: "formShown", entry: 1 }],
      { formShown: true, orb: "processing" },
    ],
    [
      "a form timer of an earlier entry is stale",
      at("OWNER", { entry: 3 }),
      [{ type: "formShown", entry: 2 }],
      { formShown: false },
    ],
    [
      "an answer slides forward to the next step with its acknowledgement",
      at("OWNER", { formShown: true }),
      [{ type: "answer", ack: "Mucho gusto, Ana." }],
      { step: "OWNER", leaving: "forward", target: "GENDER", prefix: "Mucho gusto, Ana." },
    ],
    [
      "the slide's end enters the step afresh",
      at("OWNER", { formShown: true }),
      [{ type: "answer", ack: "" }, { type: "slid" }],
      { step: "GENDER", entry: 2, leaving: null, target: null, formShown: false },
    ],
    [
      "a second slide end of one answer enters no further step",
      at("OWNER"),
      [{ type: "answer", ack: "" }, { type: "slid" }, { type: "slid" }],
      { step: "GENDER", entry: 2 },
    ],
    [
      "choosing the use case walks that use case's steps",
      at("USE_CASE"),
      [{ type: "answer", ack: "", useCase: "business" }, { type: "slid" }],
      { step: "BIZ_NAME", values: expect.objectContaining({ useCase: "business" }) },
    ],
    [
      "an answer on the last step keeps only its acknowledgement",
      at("HARDWARE"),
      [{ type: "answer", ack: "Listo." }],
      { step: "HARDWARE", target: null, leaving: null, prefix: "Listo." },
    ],
    [
      "going back slides back and drops the pending acknowledgement",
      at("GENDER", { prefix: "Mucho gusto, Ana." }),
      [{ type: "back", target: "OWNER" }, { type: "slid" }],
      { step: "OWNER", prefix: "", entry: 2 },
    ],
    [
      "going back to the step shown does nothing",
      at("GENDER"),
      [{ type: "back", target: "GENDER" }],
      { leaving: null, target: null },
    ],
    [
      "a back during a forward slide wins",
      at("GENDER"),
      [{ type: "answer", ack: "" }, { type: "back", target: "OWNER" }, { type: "slid" }],
      { step: "OWNER", leaving: null },
    ],
    [
      "the website's address fills only what the user left empty",
      at("BIZ_WEBSITE", { values: { ...freshAnswers("all"), bizAddress: "Calle Mayor 1" } }),
      [{ type: "place", address: "Otra 2", maps: "https://maps.example/x" }],
      {
        values: expect.objectContaining({
          bizAddress: "Calle Mayor 1",
          bizMapsUrl: "https://maps.example/x",
        }),
      },
    ],
  ])("%s", (_name, start, events, expected) => {
    expect(run(start, ...events)).toMatchObject(expected);
  });

  it.each<[string, RitualState, boolean, ReturnType<typeof tapOutcome>]>([
    ["the prologue before its hint", fresh(), false, null],
    ["the prologue with reduced motion", fresh(), true, "open"],
    ["the expansion", { ...fresh(), phase: "EXPANDING" }, false, "birth"],
    ["the greeting", { ...fresh(), phase: "NARRATING" }, false, "skip"],
    ["a step's line", at("OWNER"), false, "skip"],
    ["a step's form", at("OWNER", { formShown: true }), false, null],
    ["the closing", at("HARDWARE", { phase: "CONSECRATING" }), false, "skip"],
    ["the registration on its way", at("HARDWARE", { phase: "SUBMITTING" }), false, null],
    ["the error", at("HARDWARE", { phase: "ERROR" }), false, null],
  ])("a tap during %s", (_name, state, reduced, outcome) => {
    expect(tapOutcome(state, reduced)).toBe(outcome);
  });
});

describe("the hardware bar and the registration", () => {
  const bar = at("HARDWARE", { formShown: true });
  const ticks = (n: number, reduced = false) =>
    Array.from({ length: n }, (): RitualEvent => ({ type: "tick", reduced }));

  it.each<[string, RitualState, RitualEvent[], Partial<RitualState>]>([
    ["the bar fills by 1.4 a tick", bar, ticks(5), { progress: expect.closeTo(7, 5) }],
    ["with reduced motion by 5 a tick", bar, ticks(3, true), { progress: 15 }],
    ["the bar stops at 100", bar, ticks(80), { progress: 100 }],
    ["the bar does not fill before its form shows", at("HARDWARE"), ticks(3), { progress: 0 }],
    [
      "going back from the bar and forward again starts it empty",
      { ...bar, progress: 60 },
      [
        { type: "back", target: "PASSWORD" },
        { type: "slid" },
        { type: "answer", ack: "" },
        { type: "slid" },
      ],
      { step: "HARDWARE", progress: 0, formShown: false },
    ],
    [
      "the full bar leads to the closing with the form hidden in the same step",
      { ...bar, progress: 100 },
      [{ type: "barDone" }],
      { phase: "CONSECRATING", formShown: false },
    ],
    [
      "the swipe shows once the closing line is said",
      { ...bar, progress: 100 },
      [{ type: "barDone" }, { type: "closed" }],
      { phase: "CONSECRATING", formShown: true, closingSpoken: true, orb: "listening" },
    ],
    [
      "a form timer of the last step cannot bring the bar back over the closing",
      { ...bar, progress: 100 },
      [{ type: "barDone" }, { type: "formShown", entry: 1 }],
      { phase: "CONSECRATING", formShown: false },
    ],
    [
      "the swipe sends the registration",
      at("HARDWARE", { phase: "CONSECRATING", formShown: true, closingSpoken: true }),
      [{ type: "submit" }],
      { phase: "SUBMITTING", orb: "processing" },
    ],
    [
      "a refused registration shows its text",
      at("HARDWARE", { phase: "SUBMITTING", formShown: true, closingSpoken: true }),
      [{ type: "refused", message: "La caja no responde" }],
      { phase: "ERROR", errorText: "La caja no responde", orb: "listening" },
    ],
    [
      "a retry gives a fresh swipe without the closing line again",
      at("HARDWARE", { phase: "ERROR", errorText: "x", formShown: true, closingSpoken: true }),
      [{ type: "retry" }],
      { phase: "CONSECRATING", errorText: "", swipeKey: 1, formShown: true },
    ],
  ])("%s", (_name, start, events, expected) => {
    expect(run(start, ...events)).toMatchObject(expected);
  });
});
