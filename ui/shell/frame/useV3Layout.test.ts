import { describe, expect, it } from "vitest";
import { v3LayoutOf } from "./useV3Layout";

describe("v3LayoutOf", () => {
  it.each([
    [1151, 679, { ancho: "angosta", alto: "bajo" }],
    [1152, 680, { ancho: "media", alto: "normal" }],
    [1599, 900, { ancho: "media", alto: "normal" }],
    [1600, 900, { ancho: "amplia", alto: "normal" }],
  ])("%i × %i px is %o", (width, height, layout) => {
    expect(v3LayoutOf(width, height)).toEqual(layout);
  });
});
