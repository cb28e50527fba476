// The three-step set-up that a new database greets the user with: the company's identity, its default
// payment terms, and where to start. Finishing saves the company and marks onboarding done. Each step
// starts on its first field (the last on its primary button) and Enter moves on; a refused save is shown
// on the last step, which stays.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { errorText } from "../../lib/bridge";
import { useCompanyStore } from "../companyStore";
import { CompanyIdentityFields, PaymentTermsSelect } from "./CompanyFieldsForm";
import { companyInput, emptyCompanyFields, type CompanyFields } from "./companyForm";
import "./onboarding.css";

const STEPS = 3;

export function OnboardingWizard({ startTour }: { startTour?: () => void }) {
  const updateCompany = useCompanyStore((s) => s.updateCompany);
  const completeOnboarding = useCompanyStore((s) => s.completeOnboarding);
  const [step, setStep] = useState(0);
  const [fields, setFields] = useState<CompanyFields>(emptyCompanyFields);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const card = useRef<HTMLFormElement>(null);
  const change = (field: keyof CompanyFields, value: string) => setFields((f) => ({ ...f, [field]: value }));

  const finish = async (tour: boolean) => {
    setSaving(true);
    setError(null);
    try {
      await updateCompany(companyInput(fields, "My Company"));
      await completeOnboarding();
    } catch (e) {
      // The wizard stays on its last step with the reason; trying again is the way on.
      setError(errorText(e));
      setSaving(false);
      return;
    }
    setSaving(false);
    if (tour) startTour?.();
  };

  useEffect(() => {
    card.current?.querySelector<HTMLElement>("input, select, .btn-primary")?.focus();
  }, [step]);

  const next = (e: FormEvent) => {
    e.preventDefault();
    if (step < STEPS - 1) setStep(step + 1);
  };

  return (
    <div className="onboarding" data-testid="onboarding-wizard">
      <div className="onboarding__progress" aria-label={`Step ${step + 1} of ${STEPS}`}>
        {Array.from({ length: STEPS }, (_, i) => (
          <span key={i} className={i <= step ? "onboarding__segment onboarding__segment--done" : "onboarding__segment"} />
        ))}
      </div>
      <form ref={card} className="card onboarding__card" onSubmit={next} noValidate>
        {step === 0 && (
          <>
            <h2 className="onboarding__heading">Welcome to Quorvalinde</h2>
            <p className="onboarding__text">Let's set up your company. This only takes a minute.</p>
            <CompanyIdentityFields fields={fields} onChange={change} placeholders />
          </>
        )}
        {step === 1 && (
          <>
            <h2 className="onboarding__heading">Preferences</h2>
            <p className="onboarding__text">Set your default payment terms. You can change these later in Settings.</p>
            <PaymentTermsSelect value={fields.default_terms} onChange={(v) => change("default_terms", v)} />
          </>
        )}
        {step === 2 && (
          <>
            <h2 className="onboarding__heading">You're all set!</h2>
            <p className="onboarding__text">Your ERP is ready to use. Here's how to get started:</p>
            <ol className="onboarding__steps">
              <li>
                1. Add your <b>Customers</b> and <b>Vendors</b>
              </li>
              <li>
                2. Create your <b>Parts</b> catalog with pricing
              </li>
              <li>
                3. Start creating <b>Quotes</b> and <b>Sales Orders</b>
              </li>
            </ol>
          </>
        )}
        <div className="onboarding__buttons">
          {step > 0 && (
            <button type="button" className="btn" disabled={saving} onClick={() => setStep(step - 1)}>
              Back
            </button>
          )}
          <span className="onboarding__spacer" />
          {step < 2 ? (
            <button type="submit" className="btn btn-primary">
              Continue
            </button>
          ) : (
            <>
              <button type="button" className="btn" disabled={saving} onClick={() => void finish(false)}>
                {saving ? "Saving..." : "Get Started"}
              </button>
              <button type="button" className="btn btn-primary" disabled={saving} onClick={() => void finish(true)}>
                {saving ? "Saving..." : "Take the Tour →"}
              </button>
            </>
          )}
        </div>
        {error && (
          <div className="hv-dialog__error onboarding__error" role="alert">
            {error}
          </div>
        )}
      </form>
    </div>
  );
}
