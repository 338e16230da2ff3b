// Where the user connects Linear, Asana and Jira, sees whether each is in step and disconnects
// it: a right drawer in the touch layout, a centred dialog elsewhere.

import { Button } from "../app/kit/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../app/kit/dialog";
import { Drawer, DrawerBody, DrawerContent, DrawerDescription, DrawerHeader, DrawerTitle } from "../app/kit/drawer";
import { useTouchLayout } from "../app/sidebar/use-sheet-mode";
import { ConnectionCard } from "./connection-card";
import type { TrackerApp } from "./tracker-types";
import type { TrackerConnection } from "./use-trackers";
import "./connections.css";

export const CONNECTIONS_DESCRIPTION =
  "What's assigned to you comes in as to-dos and stays in step. Finishing one here finishes it there; its title, description and due date stay as the other app has them.";

export interface ConnectionsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  connections: readonly TrackerConnection[];
  countOf: (app: TrackerApp) => number;
}

export function ConnectionsDialog({ open, onOpenChange, connections, countOf }: ConnectionsDialogProps) {
  const touch = useTouchLayout();
  const cards = connections.map((c) => <ConnectionCard key={c.app} connection={c} count={countOf(c.app)} />);
  if (touch) {
    return (
      <Drawer open={open} onOpenChange={onOpenChange}>
        <DrawerContent
          className="connections-screen"
          swipeBack={{ enabled: true, leaves: true, onBack: () => onOpenChange(false) }}
          onOpenAutoFocus={(event) => event.preventDefault()}
        >
          <DrawerHeader variant="navigation" onBack={() => onOpenChange(false)} backLabel="Settings" className="connections-header">
            <DrawerTitle>Connections</DrawerTitle>
            <DrawerDescription>{CONNECTIONS_DESCRIPTION}</DrawerDescription>
          </DrawerHeader>
          <DrawerBody className="connections-cards">{cards}</DrawerBody>
        </DrawerContent>
      </Drawer>
    );
  }
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="connections-screen" style={{ width: 460, maxWidth: "calc(100vw - 32px)" }}>
        <DialogHeader>
          <DialogTitle>Connections</DialogTitle>
          <DialogDescription>{CONNECTIONS_DESCRIPTION}</DialogDescription>
        </DialogHeader>
        <div className="connections-list scroll-thin">{cards}</div>
        <DialogFooter>
          <Button onClick={() => onOpenChange(false)}>Done</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
