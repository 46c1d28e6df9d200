// One keystroke in the group search over a large account: 2,000 groups, accents folded each time.
import { bench, describe } from "vitest";
import { groupsView, type Group } from "./model";

const groups: Group[] = Array.from({ length: 2_000 }, (_, i) => ({
  chat_jid: `g${i}@g.us`,
  name: `${i % 7 === 0 ? "Fútbol" : "Vecinos"} de José ${i}`,
  mode: i % 50 === 0 ? "avisos" : "off",
}));

describe("group search", () => {
  bench("one keystroke over 2,000 groups", () => {
    groupsView(groups, "jose 1");
  });
});
