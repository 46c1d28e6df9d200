// The agents' icons and the tool catalogue's icons as drawn; an unknown name falls back.
import {
  Activity,
  BarChart3,
  Bell,
  Bot,
  Brain,
  Calendar,
  Clock,
  Cpu,
  Database,
  Eye,
  FileText,
  Folder,
  Globe,
  Layers,
  Lightbulb,
  Link,
  Mail,
  Megaphone,
  MessageSquare,
  Save,
  Search,
  Send,
  Shield,
  Sparkles,
  Target,
  Wifi,
  Wrench,
  Zap,
  type LucideIcon,
} from "lucide-react";

const AGENT_ICONS: Record<string, LucideIcon> = {
  bot: Bot,
  brain: Brain,
  cpu: Cpu,
  zap: Zap,
  search: Search,
  eye: Eye,
  shield: Shield,
  sparkles: Sparkles,
  "bar-chart": BarChart3,
  activity: Activity,
  clock: Clock,
  bell: Bell,
  megaphone: Megaphone,
  mail: Mail,
  message: MessageSquare,
  target: Target,
  layers: Layers,
  database: Database,
  globe: Globe,
  wrench: Wrench,
};

const TOOL_ICONS: Record<string, LucideIcon> = {
  search: Search,
  globe: Globe,
  "file-text": FileText,
  save: Save,
  folder: Folder,
  bell: Bell,
  send: Send,
  wifi: Wifi,
  brain: Brain,
  lightbulb: Lightbulb,
  calendar: Calendar,
  link: Link,
};

export const agentIcon = (name: string): LucideIcon =>
  Object.hasOwn(AGENT_ICONS, name) ? AGENT_ICONS[name] : Bot;

export const toolIcon = (name: string): LucideIcon =>
  Object.hasOwn(TOOL_ICONS, name) ? TOOL_ICONS[name] : Wrench;

export function AgentIcon({
  icon,
  color,
  size = 20,
}: {
  icon: string;
  color: string;
  size?: number;
}) {
  const Icon = agentIcon(icon);
  return (
    <span
      className="inline-flex shrink-0 items-center justify-center rounded-xl p-2"
      style={{ backgroundColor: `${color}22`, color }}
      data-icon={Object.hasOwn(AGENT_ICONS, icon) ? icon : "bot"}
    >
      <Icon size={size} aria-hidden />
    </span>
  );
}
