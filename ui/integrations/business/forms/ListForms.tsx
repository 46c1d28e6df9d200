// The sections kept as plain lists: services with prices, frequent questions, policies.
import { useState } from "react";
import { sectionPayload } from "../model";
import { cell, Rows, SaveButton, type FormProps } from "./formKit";

export function ServicesForm({ config, tools }: FormProps) {
  const [rows, setRows] = useState(config.services);
  return (
    <>
      <Rows
        rows={rows}
        onChange={setRows}
        blank={() => ({ name: "", description: "", price: "", category: "" })}
        add="Agregar servicio"
        render={(row, set) => (
          <>
            {cell("Nombre", row.name, (name) => set({ ...row, name }))}
            {cell("Descripcion", row.description, (description) => set({ ...row, description }))}
            {cell("Precio", row.price, (price) => set({ ...row, price }), "w-24")}
            {cell("Categoria", row.category, (category) => set({ ...row, category }), "w-32")}
          </>
        )}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.services(rows)} />
    </>
  );
}

export function FaqForm({ config, tools }: FormProps) {
  const [rows, setRows] = useState(config.faq);
  return (
    <>
      <Rows
        rows={rows}
        onChange={setRows}
        blank={() => ({ question: "", answer: "" })}
        add="Agregar pregunta"
        render={(row, set) => (
          <>
            {cell("Pregunta", row.question, (question) => set({ ...row, question }))}
            {cell("Respuesta", row.answer, (answer) => set({ ...row, answer }))}
          </>
        )}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.faq(rows)} />
    </>
  );
}

export function PoliciesForm({ config, tools }: FormProps) {
  const [rows, setRows] = useState(config.policies);
  return (
    <>
      <Rows
        rows={rows}
        onChange={setRows}
        blank={() => ""}
        add="Agregar politica"
        render={(row, set) => cell("Politica", row, set)}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.policies(rows)} />
    </>
  );
}
