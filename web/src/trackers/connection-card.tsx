import { CircleAlert, CircleCheck, RefreshCw } from "lucide-react";
import { useId, useState, type FormEvent } from "react";
import { Button } from "../app/kit/button";
import { Input } from "../app/kit/input";
import { Label } from "../app/kit/label";
import { openLink } from "../app/kit/open-link";
import { connectorHelp, inStepText, pendingText } from "./connector-help";
import { JIRA_SAMPLE_SITE } from "./hosts";
import { jiraKeyText, normaliseJiraSite } from "./jira";
import type { TrackerConnection } from "./use-trackers";

export interface ConnectionCardProps {
  connection: TrackerConnection;
  count: number;
}

function locale(): string | undefined {
  return typeof navigator === "undefined" ? undefined : navigator.language;
}

export function ConnectionCard({ connection, count }: ConnectionCardProps) {
  const { app, name, state } = connection;
  const help = connectorHelp[app];
  const [key, setKey] = useState("");
  const [site, setSite] = useState("");
  const [email, setEmail] = useState("");
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const ids = useId();
  const off = state.kind === "off";
  const showForm = off || (state.kind === "error" && state.key);

  const typed = (set: (value: string) => void) => (value: string) => {
    set(value);
    setMessage(null);
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (busy || key.trim() === "") return;
    let secret = key;
    if (app === "jira") {
      const normal = normaliseJiraSite(site);
      if (!normal) return setMessage(`That isn't a Jira Cloud site. It looks like ${JIRA_SAMPLE_SITE}.`);
      if (email.trim() === "") return setMessage("Add the email you sign in to Jira with.");
      secret = jiraKeyText({ site: normal, email, token: key });
    }
    setBusy(true);
    const answer = await connection.connect(secret);
    setBusy(false);
    setMessage(answer);
    if (answer === null) setKey("");
  };

  return (
    <section data-slot="connection-card" data-app={app} data-state={state.kind} className="connection-card">
      <div className="connection-panel">
        <div className="connection-title">
          <div className="connection-name">{name}</div>
          <div className="connection-account">{off ? "Not connected" : `Connected as ${state.name}`}</div>
        </div>
        {off ? null : (
          <Button variant="ghost" size="sm" onClick={() => void connection.disconnect()}>
            Disconnect
          </Button>
        )}
      </div>

      {off ? null : (
        <div className="connection-status" aria-live="polite" data-kind={state.kind === "ok" && state.pending ? "pending" : state.kind}>
          <span className="connection-status-text">
            {state.kind === "syncing" ? (
              <>
                <RefreshCw aria-hidden="true" className="connection-spin" />
                {`Checking ${name}…`}
              </>
            ) : state.kind === "error" ? (
              <>
                <CircleAlert aria-hidden="true" />
                {state.message}
              </>
            ) : state.pending ? (
              <>
                <CircleAlert aria-hidden="true" />
                {pendingText(name, state.pending, state.at, locale())}
              </>
            ) : (
              <>
                <CircleCheck aria-hidden="true" />
                {inStepText(app, count, state.at, locale())}
              </>
            )}
          </span>
          <Button variant="ghost" size="sm" disabled={state.kind === "syncing"} onClick={() => connection.syncNow()}>
            <RefreshCw aria-hidden="true" />
            Check now
          </Button>
        </div>
      )}

      {showForm ? (
        <form className="connection-form" onSubmit={(event) => void submit(event)}>
          {app === "jira" ? (
            <div className="connection-row">
              <div className="connection-field">
                <Label htmlFor={`${ids}-site`}>Jira site</Label>
                <Input id={`${ids}-site`} value={site} placeholder={JIRA_SAMPLE_SITE} onChange={(e) => typed(setSite)(e.target.value)} />
              </div>
              <div className="connection-field">
                <Label htmlFor={`${ids}-email`}>Jira account email</Label>
                <Input
                  id={`${ids}-email`}
                  type="email"
                  value={email}
                  placeholder="Your Atlassian email"
                  onChange={(e) => typed(setEmail)(e.target.value)}
                />
              </div>
            </div>
          ) : null}
          <div className="connection-row">
            <div className="connection-field connection-key">
              <Label htmlFor={`${ids}-key`}>{`${name} ${help.keyWord}`}</Label>
              <Input
                id={`${ids}-key`}
                type="password"
                autoComplete="off"
                spellCheck={false}
                value={key}
                placeholder={`Paste ${help.article} ${name} ${help.keyWord}`}
                onChange={(e) => typed(setKey)(e.target.value)}
              />
            </div>
            <Button type="submit" disabled={busy || key.trim() === ""}>
              {busy ? "Checking…" : `Connect ${name}`}
            </Button>
          </div>
          <p className="connection-help" data-error={message ? "" : undefined}>
            {message ?? (
              <>
                {help.where}{" "}
                <button type="button" className="connection-open" onClick={() => openLink(help.keyPage)}>
                  {`Open ${name}`}
                </button>
              </>
            )}
          </p>
        </form>
      ) : null}
    </section>
  );
}
