#pragma once
// The car's particle effects: exhaust smoke that puffs harder with the pedal and stops above
// its speed, damage smoke once half of the car's life is gone (thick below 30 %), and dust
// thrown up by each wheel on the configured grounds above a speed, in that ground's colour.
// Simulation and drawing are the particle systems' own; these rules only switch emission,
// set the rate, start speed and colour, play, stop and place them.
namespace sky {

class RavoVehicleController;

class VehicleParticles {
public:
    /// Start-up, once the physics wheels are set up: damage smoke stopped, exhausts playing,
    /// and one dust system per dusty ground and wheel copied from the car's dust template
    /// onto the wheel, at the tyre's bottom.
    static void DisableParticles(RavoVehicleController& car);
    /// Every frame.
    static void ParticlesEmitter(RavoVehicleController& car);
    /// For a car nothing draws, in place of ParticlesEmitter: every system these rules switch
    /// stops emitting (what is in the air lives out its life), so none piles up unseen where
    /// the car last was; the rules switch them again the frame the car can be drawn.
    static void StopEmitting(RavoVehicleController& car);

    /// Damage smoke rate for a life ratio: none (0) from half of the life up, a trickle (1)
    /// down to 30 %, thick smoke (50) below.
    static float DamageSmokeRate(float lifeRatio);
};

}  // namespace sky
