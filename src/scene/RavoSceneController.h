#pragma once
// The level's scene controller, one per level on the object "ControlGravi": the registry of
// drivable vehicles, who starts in control, the player's hands on the car (keys, touch
// controls, tilt, a gamepad), the in-level screens below its "Canvas" child, the on-foot
// player's hand-over and the switching off of far vehicles.
//
// The work is split by subject over several source files, all members of this class:
//   RavoSceneController.cpp        creation, start-up, the frame step, far vehicles
//   RavoSceneControllerInput.cpp   reading the driver's inputs per control scheme, the
//                                  gamepad, handing inputs and key commands to the car
//   RavoSceneControllerTouch.cpp   the touch command handlers and their wiring, which touch
//                                  controls show, the on-screen steering wheel
//   RavoSceneControllerScreens.cpp finding the level UI, pause and finish, restart, next and
//                                  quit with the adverts between attempts, the music
//                                  button, the stuck offer, the back, reload and pause keys
//   RavoSceneControllerOnFoot.cpp  getting in and out of vehicles on foot, the enter hint
#include <array>
#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "scene/Controls.h"
#include "scene/Joystick.h"
#include "scene/RavoButton.h"
#include "scene/SensibilityControlsMobile.h"
#include "services/AdmobService.h"

namespace sky {

class Button;
class ButtonSound;
class Engine;
class GameMusic;
class OutOfMap;
class Input;
class RavoVehicleController;
class RectTransform;
class Slider;
class Transform;
class UiImage;

/// One frame of a scripted driver standing in for the keyboard, the mouse and the gamepad
/// (tests, the determinism check, drive files): the five axes as the keyboard scheme reads
/// them, the commands whose keys are held, and those pressed this frame. A key counts as
/// pressed when it is held now and was not in the frame before, or when `pressed` says so
/// (two presses in a row without a frame between them).
struct DriverScriptFrame {
    float vertical = 0;    ///< the throttle/brake axis, -1 … 1
    float horizontal = 0;  ///< the steering axis, -1 … 1
    float mouseX = 0;      ///< look axes and zoom, as the mouse gives them
    float mouseY = 0;
    float scrollWheel = 0;
    std::bitset<Controls::kCommandCount> keys;     ///< held, by Controls::Command
    std::bitset<Controls::kCommandCount> pressed;  ///< went down this frame

    void hold(Controls::Command c, bool held = true) {
        keys.set(static_cast<std::size_t>(c), held);
    }
    void press(Controls::Command c) { pressed.set(static_cast<std::size_t>(c)); }
};

class RavoSceneController : public Component {
public:
    enum class ControlType : int {
        windows = 0,         ///< keyboard and mouse axes; no touch controls
        mobileJoystick = 1,  ///< on-screen joysticks
        mobileButton = 2,    ///< hold buttons or device tilt
        mobileVolant = 3,    ///< on-screen steering wheel plus pedals
    };
    enum class StartMode : int {
        StartInThePlayer = 0,   ///< the level starts on foot
        StartInTheVehicle = 1,  ///< the player drives the starting vehicle
        AIInControl = 2,        ///< the starting vehicle is handed to an AI
    };

    /// A scripted driver: what it does at a moment of game time.
    using DriverScript = std::function<DriverScriptFrame(double gameTime)>;

    // ---- settings, stored with the scene ------------------------------------------------
    std::string _verticalInput = "Vertical";  ///< axis read as throttle/brake (keyboard)
    std::string _horizontalInput = "Horizontal";
    std::string _mouseXInput = "Mouse X";
    std::string _mouseYInput = "Mouse Y";
    std::string _mouseScrollWheelInput = "Mouse ScrollWheel";
    ControlType selectControls = ControlType::windows;  ///< replaced at start-up
    Controls controls;
    SensibilityControlsMobile sensitivityOfMobileControls;
    StartMode _StartingMode = StartMode::StartInTheVehicle;
    std::string startingVehicleName = "VehicleName";
    Ref<GameObject> player;                ///< the on-foot player; optional
    float minDistance = 3.0f;              ///< m, nearest a door must be to get in
    bool pressKeyUI = true;                ///< show the enter-vehicle hint
    bool disableVehicleByDistance = true;  ///< switch off vehicles far from the player
    float distanceDisable = 500.0f;        ///< m

    // Scene references.
    Ref<GameObject> car;  ///< the level's car, whose sounds the pause mutes
    Ref<GameObject> outOfMap;
    Ref<GameObject> btnClickSFX;
    Ref<GameObject> soundtrack;
    Ref<Joystick> joystickMove, joystickRotate, joystickCamera;  ///< each optional
    Ref<RavoButton> buttonScrollUp, buttonScrollDown;            ///< zoom; optional
    Ref<Text> enterOrExitVehicleText;                            ///< hint; optional
    Ref<GameObject> androidInputVolant;  ///< the steering-wheel graphic; optional
    /// The two pictures of the music button (pictures are given in code, not in files).
    Sprite musicOn, musicOff;

    template <class V>
    void fields(V& v) {
        v("_verticalInput", _verticalInput);
        v("_horizontalInput", _horizontalInput);
        v("_mouseXInput", _mouseXInput);
        v("_mouseYInput", _mouseYInput);
        v("_mouseScrollWheelInput", _mouseScrollWheelInput);
        v("selectControls", selectControls);
        v("controls", controls);
        v("sensitivityOfMobileControls", sensitivityOfMobileControls);
        v("_StartingMode", _StartingMode);
        v("startingVehicleName", startingVehicleName);
        v("player", player);
        v("minDistance", minDistance);
        v("pressKeyUI", pressKeyUI);
        v("disableVehicleByDistance", disableVehicleByDistance);
        v("distanceDisable", distanceDisable);
        v("car", car);
        v("outOfMap", outOfMap);
        v("btnClickSFX", btnClickSFX);
        v("soundtrack", soundtrack);
        v("joystickMove", joystickMove);
        v("joystickRotate", joystickRotate);
        v("joystickCamera", joystickCamera);
        v("buttonScrollUp", buttonScrollUp);
        v("buttonScrollDown", buttonScrollDown);
        v("enterOrExitVehicleText", enterOrExitVehicleText);
        v("androidInputVolant", androidInputVolant);
    }

    // ---- the level UI, found below "Canvas" at start-up ---------------------------------
    Ref<GameObject> myCanvas;
    Ref<UiImage> pauseFade;
    Ref<GameObject> pausedUI, finishUI, stuckUI;
    Ref<Button> buttonPause, buttonStuckRestart, buttonResume, buttonRestart, buttonQuit;
    Ref<Button> buttonFinishMenu, buttonFinishRestart, buttonFinishNext, buttonMusic;
    Ref<RavoButton> buttonLeft, buttonRight, buttonUp, buttonDown;
    Ref<Button> buttonLeftBtnComp, buttonRightBtnComp, buttonUpBtnComp, buttonDownBtnComp;
    Ref<UiImage> buttonLeftImg, buttonRightImg;
    Ref<Slider> slider;
    Ref<GameObject> sliderGO;
    Ref<Text> sliderText;
    // Taken from the scene references at start-up.
    Ref<GameMusic> gameMusic;   ///< of `soundtrack`
    Ref<ButtonSound> btnSound;  ///< of `btnClickSFX`
    Ref<OutOfMap> oom;          ///< of `outOfMap`
    Ref<AdmobService> admob;    ///< of the object tagged "Admob"
    // Labels the level UI may carry (none is required): the level and the attempt's time
    // on the finish screen, the level on the pause screen, the music button's state.
    Ref<Text> finishLevelText, finishTimeText, pausedLevelText, musicText;

    // ---- run-time state ---------------------------------------------------------------
    std::vector<Ref<GameObject>> vehicles;   ///< every enabled vehicle, in registration order
    int currentVehicle = 0;                  ///< index in vehicles of the active vehicle
    Ref<RavoVehicleController> vehicleCode;  ///< the vehicle at currentVehicle, each frame
    int lastCountOfList = 0;                 ///< registry size seen at start-up
    bool error = false;                      ///< a configuration error: the controller is inert
    bool pause = false;                      ///< paused or finished
    int currentLevel = 0;                    ///< from the scene's name ("Level12" gives 12)
    std::string sceneName;                   ///< the active scene, kept for reloads
    float verticalInput = 0, horizontalInput = 0;  ///< the smoothed driver inputs
    float mouseXInput = 0, mouseYInput = 0, mouseScrollWheelInput = 0;
    float RavobuttonHorizontal = 0, RavobuttonVertical = 0;  ///< raw touch targets
    Vec2 vectorDirJoystick{0.0f};
    Ref<RectTransform> rectT;                  ///< the steering wheel's rectangle
    Vec2 centerPoint{0.0f};                    ///< px, the steering wheel's centre on the screen
    float maxAngle = 200;                      ///< degrees, the steering wheel's largest turn
    float rotateSpeed = 200;                   ///< degrees per second, its return to the centre
    float wheelAngle = 0, wheelPrevAngle = 0;  ///< degrees
    bool wheelBeingHeld = false;
    bool blockedInteraction = false, enterAndExitBoolMobile = false;
    bool enterAndExitTextBool = false, interactBool = false;
    Ref<RavoVehicleController> controllerTemp;
    float timerOptimizationLoop = 0;  ///< s since the last far-vehicle pass
    bool stuck = false;               ///< the stuck offer is up
    float lastRestart = 0;            ///< s of game time when the controller was created
    float oneSecondCheck = 0;         ///< s of game time, earliest next stuck update
    bool adShown = false;             ///< an interstitial was asked for and its close is awaited
    AdmobService::CloseAction closeAction = AdmobService::CloseAction::RESTART;

    /// When set, the script stands in for the keyboard, the mouse and the gamepad, in every
    /// control scheme (a drive file drives a phone's level as it drives a desktop's).
    DriverScript driverScript;

    // ---- start-up and registry ----------------------------------------------------------
    /// Sets `error` when two of the seventeen keys are the same (enabled or not).
    void CheckEqualKeyCodes();
    /// Hands the first vehicle to arrive after start-up to its driver.
    void SetUpFirstVehicleOnRunTime();

    // ---- driver input -------------------------------------------------------------------
    /// Hands the controller's inputs and the key commands to the car the player drives.
    void SetCurrentVehicleInputs();
    /// Shows the touch controls that fit the active vehicle.
    void EnableOrDisableButtons(bool insideInCar);
    bool touchScheme() const;

    // Touch command handlers (wired to the buttons of `controls`).
    void Mobile_ManualOrAutoGearsButton();
    void Mobile_IncreasedGearButton();
    void Mobile_DecreasedGearButton();
    void Mobile_FlashesRightAlertButton();
    void Mobile_FlashesLeftAlertButton();
    void Mobile_MainLightsButton();
    void Mobile_ExtraLightsButton();
    void Mobile_HeadLightsButton();
    void Mobile_WarningLightsButton();
    void Mobile_ReloadSceneButton();
    void Mobile_PauseButton();
    void Mobile_StartTheVehicleButton();
    void Mobile_EnterAndExitButton();
    void Mobile_HornButton();
    void Mobile_HandBrakeButton();
    void Mobile_SwitchingCamerasInputButton();
    void Mobile_ChangeSuspensionHeightInputButton();

    // The on-screen steering wheel.
    void InitEventsSystem();
    void UpdateRect();
    void PressEvent(PointerEventData& e);
    void DragEvent(PointerEventData& e);
    void ReleaseEvent(PointerEventData& e);
    float GetAngle() const { return wheelAngle; }
    float GetClampedValue() const { return maxAngle != 0.0f ? wheelAngle / maxAngle : 0.0f; }

    // ---- the level's screens ------------------------------------------------------------
    /// Picks the control scheme and finds and wires the level UI.
    void InitializeUI();
    void SetVoidsOnMobileButtons();
    /// Pauses or resumes; with `finish` it is the finish screen.
    void Mobile_Pause(bool finish);
    void Mobile_Restart();
    void Mobile_Next();
    void Mobile_Quit();
    /// The music button: switches the sound and the level music.
    void Mobile_Music();
    /// Starts or stops the level music after the sound switch and shows its state.
    void updatePlaying();
    /// Asks for an advert and remembers the move to make when it closes.
    void showInterstitial(AdmobService::CloseAction action);
    /// Mutes (true) or unmutes the car's engine, skid and knock sounds while the game is
    /// paused; with sound off the car keeps them muted itself.
    void muteCarSounds(bool mute);
    /// s of game time since the level started.
    float attemptSeconds() const;
    /// The stuck report of every vehicle, every frame; followed at most every 1.5 s.
    void SetStuck(bool isStuck);
    bool IsStuck() const { return stuck; }
    /// The left and right buttons stop taking touches and turn transparent (tilt mode).
    void HideLeftRightButton(bool hide);
    void HideTiltSensitivityUI(bool hide);

    // ---- on foot ------------------------------------------------------------------------
    /// Something stands where a driver would get out at this door.
    bool CheckObstacles(const Transform& door) const;

    /// The scene's controller: the first one whose object is active (or about to come to
    /// life in the same scene build); null when there is none.
    static RavoSceneController* findInScene(Engine& engine);

    void onAwake() override;
    void onStart() override;
    void onUpdate() override;
    void onApplicationPause(bool paused) override;

private:
    RavoVehicleController* vehicleAt(int index) const;
    /// The car in vehicleCode when the player drives it; null otherwise.
    RavoVehicleController* drivenByPlayer() const;
    Input* input() const;
    /// The player's hands exist: an input system, or a script in its place. Without them
    /// the controller leaves the car's inputs to whoever sets them (the car's own tests).
    bool hasHands() const;

    // Keys of the commands, through the script when there is one. Each needs the
    // command's key enable flag.
    bool commandKeyDown(Controls::Command c) const;
    bool commandKeyHeld(Controls::Command c) const;
    bool gamepadDown(int button) const;
    bool gamepadHeld(int button) const;

    // The frame step's pieces.
    void readDriverInputs();
    void readKeyboardAndMouse();
    void readJoystickScheme();
    void readButtonScheme();
    void readSteeringWheelScheme();
    void readCameraJoystick();
    void zoomStep();
    void addGamepad();
    void keyboardCommands(RavoVehicleController& c);
    void gamepadCommands(RavoVehicleController& c);
    void backKeyStep();
    void reloadKeyStep();
    void pauseKeyStep();
    void enterExitStep(bool inside);
    void hintStep(bool inside);
    void farVehiclePass(bool inside);

    // Command rules shared by keys, buttons and the gamepad.
    void shiftUp(RavoVehicleController& c);
    void shiftDown(RavoVehicleController& c);
    void nextCamera(RavoVehicleController& c);
    void engineCommand(RavoVehicleController& c, bool pressed, bool keyboard);
    void nextHeight(RavoVehicleController& c);
    void mainLightsCycle(RavoVehicleController& c);
    void rightIndicator(RavoVehicleController& c);
    void leftIndicator(RavoVehicleController& c);
    void hazardLights(RavoVehicleController& c);
    /// The vehicle a touch handler may act on: none in the error state, with the
    /// command's button disabled, or when the player does not drive.
    RavoVehicleController* touchTarget(Controls::Command c) const;
    bool touchAllowed(Controls::Command c) const;

    // Steering wheel.
    float pointerAngle(const Vec2& screen) const;

    // Screens and on foot.
    Routine RestartCoroutine();
    Routine NextCoroutine();
    Routine QuitCoroutine();
    void clickSound();
    /// The screen buttons of the progression and the music: next, the music switch, and
    /// the stuck offer's restart.
    void wireScreenButtons();
    Routine WaitToInteract();
    Routine WaitToCheckDistance(bool isInsideTheCar);
    void enterProcedure(RavoVehicleController& v);
    void exitProcedure();
    void lockInteraction();

    DriverScriptFrame scriptNow_;
    std::bitset<Controls::kCommandCount> scriptBefore_;
    Vec2 wheelScreen_{0.0f};  ///< the screen size the wheel's centre was measured on
};

// Level files name the scheme and the start mode.
constexpr std::array<std::string_view, 4> enumNames(RavoSceneController::ControlType) {
    return {"windows", "mobileJoystick", "mobileButton", "mobileVolant"};
}
constexpr std::array<std::string_view, 3> enumNames(RavoSceneController::StartMode) {
    return {"StartInThePlayer", "StartInTheVehicle", "AIInControl"};
}

}  // namespace sky
