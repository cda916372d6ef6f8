// The macOS side of the native needle: Core Animation layers in the plug-in window's view
// and a CoreVideo display link as the clock. Only the platform calls live here; deciding
// when to use them is done by the platform-neutral code around it.

#include "NeedlePlatform.h"

#import <AppKit/AppKit.h>
#import <CoreVideo/CoreVideo.h>
#import <QuartzCore/QuartzCore.h>

#if !__has_feature(objc_arc)
#error "This file is compiled with automatic reference counting."
#endif

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

namespace velq::vu
{
namespace
{
/** Changes of these properties are never animated implicitly. */
NSDictionary* noActions()
{
    static NSDictionary* const actions = []
    {
        NSNull* none = [NSNull null];
        NSArray* keys = @[
            @"position", @"bounds", @"frame", @"hidden", @"path", @"contentsScale", @"strokeColor",
            @"fillColor", @"lineWidth", @"geometryFlipped", @"sublayers", @"mask", @"onOrderIn",
            @"onOrderOut"
        ];
        NSMutableDictionary* map = [NSMutableDictionary dictionaryWithCapacity:keys.count];
        for (NSString* key in keys)
            map[key] = none;
        return [map copy];
    }();
    return actions;
}

template <typename LayerType> LayerType* makeLayer()
{
    LayerType* layer = [LayerType layer];
    [layer setAnchorPoint:CGPointZero];
    [layer setActions:noActions()];
    return layer;
}

CGColorRef createColour(juce::uint32 argb)
{
    static const CGColorSpaceRef srgb = CGColorSpaceCreateWithName(kCGColorSpaceSRGB);
    const CGFloat components[] = {
        (CGFloat)((argb >> 16) & 0xff) / 255.0, (CGFloat)((argb >> 8) & 0xff) / 255.0,
        (CGFloat)(argb & 0xff) / 255.0, (CGFloat)((argb >> 24) & 0xff) / 255.0};
    return CGColorCreate(srgb, components);
}

void addJucePath(CGMutablePathRef target, const juce::Path& path)
{
    for (juce::Path::Iterator i(path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                CGPathMoveToPoint(target, nullptr, i.x1, i.y1);
                break;
            case juce::Path::Iterator::lineTo:
                CGPathAddLineToPoint(target, nullptr, i.x1, i.y1);
                break;
            case juce::Path::Iterator::quadraticTo:
                CGPathAddQuadCurveToPoint(target, nullptr, i.x1, i.y1, i.x2, i.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                CGPathAddCurveToPoint(target, nullptr, i.x1, i.y1, i.x2, i.y2, i.x3, i.y3);
                break;
            case juce::Path::Iterator::closePath:
                CGPathCloseSubpath(target);
                break;
        }
    }
}

CGRect toCGRect(juce::Rectangle<float> r)
{
    return CGRectMake(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

//==============================================================================
class LayerStroke final : public NeedleStroke
{
public:
    explicit LayerStroke(CAShapeLayer* l) : layer(l) {}

    void setSegment(float fromX, float fromY, float toX, float toY) override
    {
        CGMutablePathRef path = CGPathCreateMutable();
        CGPathMoveToPoint(path, nullptr, fromX, fromY);
        CGPathAddLineToPoint(path, nullptr, toX, toY);
        [layer setPath:path];
        CGPathRelease(path);
    }

private:
    CAShapeLayer* layer;
};

//==============================================================================
class MacNeedlePlatform final : public NeedlePlatform
{
public:
    ~MacNeedlePlatform() override { removeLayers(); }

    void* hostViewOf(const juce::Component& meter) const override
    {
        auto* peer = meter.isShowing() ? meter.getPeer() : nullptr;
        return peer != nullptr ? peer->getNativeHandle() : nullptr;
    }

    bool viewHasLayer(void* view) const override { return [asView(view) layer] != nil; }
    bool hasLayers() const override { return container != nil; }
    void* attachedView() const override { return (__bridge void*)hostView; }

    bool attachTo(void* view) override
    {
        NSView* v = asView(view);
        if (container == nil)
            createLayers();
        hostView = v;
        if ([container superlayer] == [v layer])
            return false;
        [container removeFromSuperlayer];
        [[v layer] addSublayer:container];
        return true;
    }

    LayerPlacement place(void* view, juce::Rectangle<float> frame) const override
    {
        NSView* v = asView(view);
        LayerPlacement p;
        const NSRect r = [v convertRectToLayer:NSRectFromCGRect(toCGRect(frame))];
        p.frame = {(float)r.origin.x, (float)r.origin.y, (float)r.size.width, (float)r.size.height};
        p.flipped = !([v convertPointToLayer:NSMakePoint(0, 1)].y >
                      [v convertPointToLayer:NSMakePoint(0, 0)].y);
        p.contentsScale =
            [v window] != nil ? [[v window] backingScaleFactor] : [[v layer] contentsScale];
        if (p.contentsScale <= 0.0)
            p.contentsScale = 1.0;
        return p;
    }

    bool containerFrameEquals(juce::Rectangle<float> layerFrame) const override
    {
        return CGRectEqualToRect([container frame], toCGRect(layerFrame));
    }

    void update(const LayerUpdate& u) override
    {
        const auto& placement = u.placement;
        const auto local =
            CGRectMake(0, 0, placement.frame.getWidth(), placement.frame.getHeight());
        [container setFrame:toCGRect(placement.frame)];
        [container setGeometryFlipped:placement.flipped];
        [container setContentsScale:placement.contentsScale];
        [content setFrame:local];
        if (u.rebuildMask)
            [content setMask:makeMask(u.maskHoles, local, placement.contentsScale)];

        CGColorRef needleColour = createColour(u.needleColour);
        [needle setFrame:local];
        [needle setContentsScale:placement.contentsScale];
        [needle setLineWidth:u.lineWidth];
        [needle setStrokeColor:needleColour];
        CGColorRelease(needleColour);

        CGColorRef pivotColour = createColour(u.pivotColour);
        CGPathRef disc = CGPathCreateWithEllipseInRect(toCGRect(u.pivotSquare), nullptr);
        [pivot setFrame:local];
        [pivot setContentsScale:placement.contentsScale];
        [pivot setPath:disc];
        [pivot setFillColor:pivotColour];
        CGPathRelease(disc);
        CGColorRelease(pivotColour);
    }

    std::shared_ptr<NeedleStroke> needleStroke() const override { return stroke; }
    bool isHidden() const override { return container == nil || [container isHidden]; }
    void setHidden(bool hidden) override { [container setHidden:hidden ? YES : NO]; }

    void removeLayers() override
    {
        if (container != nil)
        {
            [CATransaction begin];
            [CATransaction setDisableActions:YES];
            [container removeFromSuperlayer];
            [CATransaction commit];
        }
        stroke.reset();
        container = nil;
        content = nil;
        needle = nil;
        pivot = nil;
        hostView = nil;
    }

    std::optional<ScreenIdentity> screenOf(void* view) const override
    {
        NSScreen* screen = [[asView(view) window] screen];
        if (screen == nil)
            screen = [NSScreen mainScreen];
        NSNumber* number = [[screen deviceDescription] objectForKey:@"NSScreenNumber"];
        if (screen == nil || number == nil)
            return std::nullopt;
        ScreenIdentity identity;
        identity.displayId = [number unsignedIntValue];
        if (@available(macOS 12.0, *))
            identity.maxFps = (double)[screen maximumFramesPerSecond];
        return identity;
    }

private:
    static NSView* asView(void* view) { return (__bridge NSView*)view; }

    void createLayers()
    {
        container = makeLayer<CALayer>();
        [container setMasksToBounds:YES];
        content = makeLayer<CALayer>();
        needle = makeLayer<CAShapeLayer>();
        [needle setFillColor:nil];
        [needle setLineCap:kCALineCapButt];
        pivot = makeLayer<CAShapeLayer>();
        [pivot setStrokeColor:nil];
        [content addSublayer:needle];
        [content addSublayer:pivot]; // above the needle
        [container addSublayer:content];
        stroke = std::make_shared<LayerStroke>(needle);
    }

    static CAShapeLayer* makeMask(const juce::Path& holes, CGRect local, double scale)
    {
        if (holes.isEmpty())
            return nil;
        CAShapeLayer* mask = makeLayer<CAShapeLayer>();
        [mask setFrame:local];
        [mask setContentsScale:scale];
        [mask setFillRule:kCAFillRuleEvenOdd];
        CGColorRef black = createColour(0xff000000);
        [mask setFillColor:black];
        CGColorRelease(black);
        CGMutablePathRef path = CGPathCreateMutable();
        CGPathAddRect(path, nullptr, local);
        addJucePath(path, holes);
        [mask setPath:path];
        CGPathRelease(path);
        return mask;
    }

    __weak NSView* hostView = nil;
    CALayer* container = nil;
    CALayer* content = nil;
    CAShapeLayer* needle = nil;
    CAShapeLayer* pivot = nil;
    std::shared_ptr<LayerStroke> stroke;
};

//==============================================================================
class MacDisplayLink final : public DisplayLink
{
public:
    static std::unique_ptr<DisplayLink> create(std::uint32_t displayId, DisplayTick tick)
    {
        std::unique_ptr<MacDisplayLink> link(new MacDisplayLink(std::move(tick)));
        if (CVDisplayLinkCreateWithCGDisplay(displayId, &link->ref) != kCVReturnSuccess ||
            link->ref == nullptr)
            return nullptr;
        CVDisplayLinkSetOutputCallback(link->ref, &MacDisplayLink::output, link.get());
        return link;
    }

    ~MacDisplayLink() override
    {
        if (ref != nullptr)
            CVDisplayLinkRelease(ref);
    }

    void moveTo(std::uint32_t displayId) override
    {
        CVDisplayLinkSetCurrentCGDisplay(ref, displayId);
    }
    bool start() override { return CVDisplayLinkStart(ref) == kCVReturnSuccess; }
    void stop() override { CVDisplayLinkStop(ref); }
    bool isRunning() const override { return CVDisplayLinkIsRunning(ref); }

    void beginTransaction() override
    {
        [CATransaction begin];
        [CATransaction setDisableActions:YES];
    }
    void commitTransaction() override { [CATransaction commit]; }

private:
    explicit MacDisplayLink(DisplayTick t) : tick(std::move(t)) {}

    static CVReturn output(CVDisplayLinkRef, const CVTimeStamp*, const CVTimeStamp* outputTime,
                           CVOptionFlags, CVOptionFlags*, void* context)
    {
        @autoreleasepool
        {
            auto* self = static_cast<MacDisplayLink*>(context);
            double refreshHz = 0.0;
            if ((outputTime->flags & kCVTimeStampVideoRefreshPeriodValid) != 0 &&
                outputTime->videoRefreshPeriod > 0)
                refreshHz =
                    (double)outputTime->videoTimeScale / (double)outputTime->videoRefreshPeriod;
            self->tick(refreshHz, *self);
        }
        return kCVReturnSuccess;
    }

    DisplayTick tick;
    CVDisplayLinkRef ref = nullptr;
};
} // namespace

std::unique_ptr<NeedlePlatform> makeNeedlePlatform()
{
    return std::make_unique<MacNeedlePlatform>();
}

DisplayLinkFactory makeDisplayLinkFactory()
{
    return [](std::uint32_t displayId, DisplayTick tick)
    { return MacDisplayLink::create(displayId, std::move(tick)); };
}
} // namespace velq::vu

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
