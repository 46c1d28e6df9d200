import { Bot, CalendarDays, Info, ListTodo, Mail, MessageCircle, Plug, Send } from "lucide-react";
import type { PendingSource } from "./pendings";

const ICONS: Record<PendingSource, typeof Info> = {
  whatsapp: MessageCircle,
  item: ListTodo,
  gmail: Mail,
  event: CalendarDays,
  telegram: Send,
  agent: Bot,
  system: Info,
  api: Plug,
};

export function SourceIcon({ source, className }: { source: PendingSource; className?: string }) {
  const Icon = ICONS[source];
  return <Icon className={className} width={18} height={18} aria-hidden />;
}
