import { describe, expect, it } from "vitest";
import {
  actionsText,
  readConfig,
  readTemplates,
  replyPreview,
  sectionPayload,
  typeLabel,
  type Template,
} from "./model";

const template = (reply: string, example = "La Fonda") =>
  readTemplates([
    { id: "t", topics: [], scope_violation_reply: reply, business_name_example: example },
  ])[0] as Template;

describe("the reply customers read out of scope", () => {
  it.each([
    [
      "Soy de {{business_name}}; en {{business_name}} solo reservo.",
      "  Rosa ",
      "La Fonda",
      "Soy de Rosa; en Rosa solo reservo.",
    ],
    ["Soy de {{business_name}}.", "", "La Fonda", "Soy de La Fonda."],
    ["Soy de {{business_name}}.", " ", "", "Soy de tu negocio."],
    ["Solo atiendo citas.", "Rosa", "La Fonda", "Solo atiendo citas."],
  ])("%s with %j", (reply, name, example, shown) => {
    expect(replyPreview(template(reply, example), name)).toBe(shown);
  });
});

describe("what each section of the business page sends", () => {
  it("keeps only named services and the networks still filled", () => {
    const config = readConfig({
      services: [
        { name: "Corte", price: 150 },
        { name: "  ", description: "sin nombre" },
      ],
      contact: { social_media: { instagram: "@rosa", facebook: "rosa", tiktok: "" } },
    });
    expect(sectionPayload.services(config.services)).toEqual({
      services: [{ name: "Corte", description: "", price: "150", category: "" }],
    });
    const cleared = {
      ...config.contact,
      social_media: { ...config.contact.social_media, instagram: "" },
    };
    expect(sectionPayload.contact(cleared).contact.social_media).toEqual({ facebook: "rosa" });
  });

  it("drops half-written questions and empty policies", () => {
    expect(
      sectionPayload.faq([
        { question: "¿Abren?", answer: "Sí" },
        { question: "¿Estacionamiento?", answer: " " },
      ]),
    ).toEqual({ faq: [{ question: "¿Abren?", answer: "Sí" }] });
    expect(sectionPayload.policies(["Sin mascotas", "  "])).toEqual({ policies: ["Sin mascotas"] });
  });

  it("reads device control as off and automatic unless the box says otherwise", () => {
    expect(readConfig({}).iot_config).toEqual({ enabled: false, auto_control: true });
    expect(readConfig({ iot_config: { enabled: true, auto_control: false } }).iot_config).toEqual({
      enabled: true,
      auto_control: false,
    });
  });

  it.each([
    ["clinica", "Clinica"],
    ["spa_deluxe", "Spa_deluxe"],
    ["", ""],
  ])("shows the type %j as %j", (type, shown) => expect(typeLabel(type)).toBe(shown));
});

it("says what a scene does", () => {
  expect(
    actionsText([
      { action: "set_brightness", brightness: 30 },
      { action: "on", brightness: null },
      { action: "on", brightness: 80 },
      { action: "off", brightness: null },
    ]),
  ).toBe("brillo 30% · encender · encender 80% · off");
});
