// The line above the list while notifications are off and reminders are due.
import { BellOff } from "lucide-react";
import { Button } from "../app/kit/button";
import { openPrivacySettings } from "./permissions";
import "./notifications-off-banner.css";

export function NotificationsOffBanner() {
  return (
    <div role="status" data-slot="notifications-off-banner" className="notifications-off-banner">
      <BellOff size={14} strokeWidth={2} aria-hidden="true" />
      <span className="notifications-off-text">Notifications are off, so your reminders won't alert you.</span>
      <Button variant="outline" size="sm" onClick={() => void openPrivacySettings("notifications")}>
        Open Settings
      </Button>
    </div>
  );
}
